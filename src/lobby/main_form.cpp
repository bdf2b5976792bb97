// The lobby window: its identity, start-up and the dispatch of its events.
#include "lobby/main_form.h"

#include "app/config/settings.h"
#include "lobby/lobby_constants.h"
#include "login/context/app_context.h"
#include "login/context/room_tab_store.h"
#include "platform/ui/controls/option.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ui/controls/custom_button_box.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace names = lobby_names;

namespace {

template <typename T>
T* Find(ui::Window* window, const wchar_t* name) {
  return dynamic_cast<T*>(window->FindControl(name));
}

}  // namespace

MainForm::MainForm() {
  RoomTabStore::GetInstance();
  account_info_ = AppContext::GetInstance()->GetAccountInfo();
}

MainForm::~MainForm() {
  RuzeRazoManager::GetInstance()->ClearCurrentRoomBox(this);
  for (auto& unregister : unregister_) unregister();
}

std::wstring MainForm::GetWindowClassName() const { return names::kMainFormClass; }
std::wstring MainForm::GetWindowId() const { return names::kMainFormClass; }
std::wstring MainForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring MainForm::GetSkinFile() { return names::kSkinFile; }

ui::Control* MainForm::CreateControl(const std::wstring& pstrClass) {
  if (pstrClass == names::kCustomButtonBoxTag) return new nim_comp::CustomButtonBox();
  return nullptr;
}

void MainForm::InitWindow() {
  ui::Box* root = GetRoot();
  root->AttachBubbledEvent(ui::kEventScrollChange,
                           ToWeakCallback([this](ui::EventArgs* e) { return OnScrollChange(e); }));
  root->AttachBubbledEvent(ui::kEventClick,
                           ToWeakCallback([this](ui::EventArgs* e) { return OnClicked(e); }));
  root->AttachBubbledEvent(ui::kEventSelect,
                           ToWeakCallback([this](ui::EventArgs* e) { return OnSelected(e); }));
  root->AttachBubbledEvent(ui::kEventUnSelect,
                           ToWeakCallback([this](ui::EventArgs* e) { return OnUnselected(e); }));
  root->AttachBubbledEvent(ui::kEventMouseMove,
                           ToWeakCallback([this](ui::EventArgs* e) { return OnRootMouseMove(e); }));

  unregister_.push_back(RegHttpDownloadCallback(ToWeakCallback(
      [this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnHttpDownloaded(type, id, path);
      })));

  FindControls();
  if (search_edit_) {
    search_edit_->AttachReturn(ToWeakCallback([this](ui::EventArgs* e) { return OnSearchReturn(e); }));
    search_edit_->AttachTextChange(
        ToWeakCallback([this](ui::EventArgs* e) { return OnSearchTextChanged(e); }));
    search_edit_->SetLimitText(names::kSearchEditLimit);
  }
  if (clear_input_) {
    clear_input_->AttachEvent(ui::kEventClick,
                              ToWeakCallback([this](ui::EventArgs* e) { return OnClearInput(e); }));
  }
  if (main_tab_) main_tab_->SelectItem(names::kRoomsPage, false, false);

  InitMessageLists();
  InitTrayIcon();
  ShowUserInfo();
  // Last: from here on the room session shows and hides the current-room box.
  RuzeRazoManager::GetInstance()->SetCurrentRoomBox(this);
}

void MainForm::FindControls() {
  header_image_ = Find<ImageView>(this, names::kHeaderImage);
  user_name_ = Find<ui::Label>(this, names::kUserName);
  wek_no_ = Find<ui::Label>(this, names::kWekNo);
  vip_image_ = FindControl(names::kVipImage);
  all_room_ = Find<ui::ListBox>(this, names::kAllRoom);
  search_edit_ = Find<ui::RichEdit>(this, names::kSearchEdit);
  search_icon_ = FindControl(names::kSearchIcon);
  clear_input_ = FindControl(names::kClearInput);
  no_search_result_tip_ = Find<ui::Label>(this, names::kNoSearchResultTip);
  search_result_list_ = Find<ui::ListBox>(this, names::kSearchResultList);
  loading_pic_ = FindControl(names::kLoadingPic);
  main_tab_ = Find<ui::TabBox>(this, names::kMainTab);
  box_unread_ = FindControl(names::kBoxUnread);
  label_unread_ = Find<ui::Label>(this, names::kLabelUnread);
  list_tab_ = Find<ui::TabBox>(this, names::kListTab);
  title_tag_ = Find<ui::Box>(this, names::kTitleTag);
  currentroom_box_ = FindControl(names::kCurrentRoomBox);
  current_room_ = Find<ui::Label>(this, names::kCurrentRoom);
  exit_room_ = FindControl(names::kExitRoom);
  msg_list_tab_ = Find<ui::TabBox>(this, names::kMsgListTab);
  btn_menu_ = FindControl(names::kBtnMenu);
}

bool MainForm::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kBtnClose) {
    OnCloseButton();
  } else if (name == names::kBtnMin) {
    Minimize();
  } else if (name == names::kBtnMenu) {
    const ui::UiRect window = GetWindowRect();
    const ui::UiRect button = args->pSender->GetPos();
    ShowTrayMenu({window.left + button.left, window.top + button.bottom});
  } else if (name == names::kSearchIcon) {
    if (search_edit_ && !search_edit_->GetText().empty()) SearchRoom();
  } else if (name == names::kBoxUnread) {
    MarkAllRead();
  } else if (name == names::kCreateRoom) {
    OnCreateRoomClicked();
  } else if (name == names::kCurrentRoom) {
    OnCurrentRoomClicked();
  } else if (name == names::kExitRoom) {
    OnExitRoomClicked();
  }
  return true;
}

bool MainForm::OnSelected(ui::EventArgs* args) {
  ui::Control* sender = args->pSender;
  const std::wstring name = sender ? sender->GetName() : L"";
  if (name == names::kListTab) return false;
  if (name == names::kMsgSwitch) {
    WriteGlobalConfig(names::kMsgSwitchKey, names::kMsgSwitchOff);
    return false;
  }
  if (name == names::kImOption) {
    if (main_tab_) main_tab_->SelectItem(names::kMessagesPage);
  } else if (name == names::kRuzeRazoOption) {
    if (main_tab_) main_tab_->SelectItem(names::kRoomsPage);
  } else if (name == names::kBtnSessionList || name == names::kBtnFollowList ||
             name == names::kBtnFansList) {
    // The messages page shows one of its three lists at a time.
    const wchar_t* list = name == names::kBtnSessionList  ? names::kSessionList
                          : name == names::kBtnFollowList ? names::kFollowList
                                                          : names::kFansList;
    if (msg_list_tab_) msg_list_tab_->SelectItem(std::wstring(list), false, false);
  } else if (!name.empty() && sender->GetUTF8DataID() == names::kTabDataId) {
    SelectRoomTab(name);
  }
  return true;
}

bool MainForm::OnUnselected(ui::EventArgs* args) {
  if (args->pSender && args->pSender->GetName() == names::kMsgSwitch) {
    WriteGlobalConfig(names::kMsgSwitchKey, names::kMsgSwitchOn);
  }
  return true;
}

void MainForm::OnEsc(bool& handled) { handled = true; }
