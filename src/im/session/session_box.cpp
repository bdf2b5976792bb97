#include "im/session/session_box.h"

#include "app/log/log.h"
#include "im/photo_service.h"
#include "im/richtext/message_text.h"
#include "im/richtext/rich_edit_reading.h"
#include "im/richtext/rich_edit_ole_callback.h"
#include "im/richtext/taskbar_tab_item.h"
#include "im/session/bubble_rows.h"
#include "im/session/merge_item.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "im/session/session_list_manager.h"
#include "im/session/session_manager.h"
#include "im/user_service.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/string_table.h"
#include "ui/msgbox/msgbox.h"

namespace session {

namespace names = session_names;

namespace {

template <typename T>
T* FindIn(ui::Box* box, const wchar_t* name) {
  return dynamic_cast<T*>(box->FindSubControl(name));
}

}  // namespace

SessionBox::SessionBox(SessionPeerInfo peer, nim::NIMSessionType type) : peer_(std::move(peer)), type_(type) {}

SessionBox::~SessionBox() {
  for (const nbase::StdClosure& unregister : unregisters_) unregister();
}

void SessionBox::SetWindow(ui::Window* window, ui::Box* parent, bool init) {
  form_ = dynamic_cast<SessionForm*>(window);
  ui::VBox::SetWindow(window, parent, init);
}

void SessionBox::SetVisible(bool visible) {
  ui::VBox::SetVisible(visible);
}

void SessionBox::InitSessionBox() {
  if (initialised_) return;
  initialised_ = true;
  AttachBubbledEvent(ui::kEventNotify, ToWeakCallback([this](ui::EventArgs* args) { return OnBoxEvent(args); }));
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClicked(args); }));
  AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* args) { return OnSelected(args); }));
  AttachBubbledEvent(ui::kEventUnSelect, ToWeakCallback([this](ui::EventArgs* args) { return OnSelected(args); }));

  label_title_ = FindIn<ui::Label>(this, names::kLabelTitle);
  btn_header_ = FindIn<ui::Button>(this, names::kBtnHeader);
  msg_list_ = FindIn<ui::ListBox>(this, names::kMsgList);
  btn_face_ = FindIn<ui::Option>(this, names::kBtnFace);
  input_edit_ = FindIn<ui::RichEdit>(this, names::kInputEdit);
  btn_send_ = FindIn<ui::Button>(this, names::kBtnSend);
  label_online_state_ = FindIn<ui::Label>(this, names::kLabelOnlineState);
  msg_content_ = FindIn<ui::Box>(this, names::kMsgContent);
  if (msg_list_) msg_list_->SetRowFactory(std::make_unique<BubbleRows>(&messages_, peer_.id, type_));

  if (input_edit_) {
    input_edit_->SetLimitText(names::kInputLimit);
    input_edit_->AttachReturn(ToWeakCallback([this](ui::EventArgs*) {
      DoBtnSend();
      return false;
    }));
    ole_callback_ = std::make_shared<nim_comp::IRichEditOleCallbackEx>(input_edit_, nullptr);
    input_edit_->SetOleCallback(ole_callback_);
  }

  taskbar_item_ = std::make_unique<nim_comp::TaskbarTabItem>(this);
  taskbar_item_->Init(nbase::UTF8ToWide(peer_.id));

  unregisters_.push_back(nim_comp::UserService::GetInstance()->RegUserInfoChange(
      ToWeakCallback([this](const std::list<nim::UserNameCard>& cards) { OnUserInfoChange(cards); })));
  unregisters_.push_back(nim_comp::PhotoService::GetInstance()->RegPhotoReady(
      ToWeakCallback([this](nim_comp::PhotoType type, const std::string& account, const std::wstring& path) {
        OnUserPhotoReady(type, account, path);
      })));
  InitPeerInfo();
}

void SessionBox::InitPeerInfo() {
  nim::UserNameCard card(peer_.id);
  card.SetName(peer_.name);
  card.SetIconUrl(peer_.avatar);
  SetTitle(nbase::UTF8ToWide(peer_.name.empty() ? peer_.id : peer_.name));
  SetHeaderPhoto(nim_comp::PhotoService::GetInstance()->GetUserPhoto(peer_.id));
  nim_comp::PhotoService::GetInstance()->DownloadUserPhoto(card);
}

void SessionBox::UninitSessionBox() {
  SessionManager::GetInstance()->RemoveSessionBox(peer_.id, this);
  taskbar_item_.reset();
  if (input_edit_) input_edit_->SetOleCallback(nullptr);
  ole_callback_.reset();
}

void SessionBox::ActivateInWindow() {
  if (form_) form_->ActiveSessionBox(peer_.id);
}

bool SessionBox::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kBtnSend) {
    DoBtnSend();
  } else if (name == names::kBtnLoadMore) {
    if (load_more_cell_) load_more_cell_->SetVisible(false);
    InvokeShowMsgs(false);
  }
  return true;
}

bool SessionBox::OnSelected(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != names::kBtnFace) return true;
  if (args->Type == ui::kEventSelect) OnBtnEmoji();
  return true;
}

void SessionBox::OnUserInfoChange(const std::list<nim::UserNameCard>& cards) {
  if (type_ != nim::kNIMSessionTypeP2P) return;
  for (const nim::UserNameCard& card : cards) {
    if (card.GetAccId() == peer_.id && !card.GetName().empty()) SetTitle(nbase::UTF8ToWide(card.GetName()));
  }
}

void SessionBox::OnUserPhotoReady(int type, const std::string& account, const std::wstring& path) {
  if (account == peer_.id) SetHeaderPhoto(path);
  if (type == nim_comp::kPhotoTypeUser) RefreshBubbleHeads(account);
}

void SessionBox::SetTitle(const std::wstring& title) {
  title_ = title;
  if (label_title_) label_title_->SetText(title);
  if (!form_) return;
  if (MergeItem* item = form_->FindMergeItem(nbase::UTF8ToWide(peer_.id))) item->SetTitle(title);
  if (taskbar_item_) taskbar_item_->SetWindowText(title);
  if (form_->active_box() == this) form_->SetCaptionText(title);
}

void SessionBox::SetHeaderPhoto(const std::wstring& path) {
  header_photo_ = path;
  if (btn_header_) btn_header_->SetBkImage(path);
  if (!form_) return;
  form_->SetMergeItemHeader(nbase::UTF8ToWide(peer_.id), path);
  if (form_->active_box() == this) form_->SetTaskbarIcon(path);
}

void SessionBox::OnActivate() {
  if (form_ && form_->active_box() == this && IsShownInFront()) {
    if (SessionList* list = SessionListManager::GetInstance()->GetSessionList()) list->ResetUnreadCount(peer_.id);
    SendReceiptIfNeeded(false);
    if (input_edit_) input_edit_->SetFocus();
  }
  RefreshFormTitle();
}

void SessionBox::RefreshFormTitle() {
  if (!form_ || form_->active_box() != this) return;
  form_->SetTaskbarIcon(header_photo_);
  form_->SetCaptionText(title_);
}

void SessionBox::CheckUnsentContent(bool& handled) {
  handled = false;
  if (!input_edit_) return;
  // Pictures and files count as unsent too: they never leave on their own.
  std::vector<nim_comp::RichEditItem> items;
  nim_comp::GetRichContent(input_edit_, items);
  bool unsent = false;
  for (const nim_comp::RichEditItem& item : items) {
    if (item.kind != 0 || !nim_comp::StripWhitespace(item.text).empty()) unsent = true;
  }
  if (!unsent) return;
  handled = true;
  const ui::WindowHandle owner = form_ ? form_->GetHWND() : 0;
  ShowMsgBox(owner, ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kContentNotSent), names::kAskTitle,
             names::kYes, names::kNo, ToWeakCallback([this](MsgBoxRet ret) {
               if (ret == MB_YES && form_) form_->CloseSessionBox(peer_.id);
             }));
}

}  // namespace session
