// The window's dispatch of user input: clicks and selections by the sender's name, the
// top-most toggle, the request button's decision, the message lists' end-of-list watch and the
// main list's menu; and the rights questions many handlers ask (owner, admin, host).
#include "login/context/app_context.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/scroll_box.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

namespace {

constexpr int kPrepareSection = 0;
constexpr int kSelectSection = 1;
constexpr int kGodSeatType = 5;

std::wstring SenderName(const ui::EventArgs* args) {
  return args && args->pSender ? args->pSender->GetName() : std::wstring();
}

// A message list and the tip that tells of new rows below.
struct MsgList {
  const wchar_t* list;
  const wchar_t* tip;
};
constexpr MsgList kMsgLists[] = {
    {names::kMsgListAll, names::kTipNewMsgAll},
    {names::kMsgListReward, names::kTipNewMsgReward},
    {names::kMsgListJinchu, names::kTipNewMsgJinchu},
    {names::kMsgListChat, names::kTipNewMsgChat},
};

}  // namespace

bool IsSelfAdmin() { return RuzeRazoManager::GetInstance()->IsAdmin(AppContext::GetInstance()->GetToken()); }

// ---- Rights -------------------------------------------------------------------------------------

bool RuzeRazoForm::IsOwner() const {
  return is_create_ || AppContext::GetInstance()->GetToken() == room_info_.GetOwnerToken();
}

bool RuzeRazoForm::IsHost(const std::string& token) { return GetHostToken() == token; }

void RuzeRazoForm::ClearMessageLists() {
  for (const MsgList& msg_list : kMsgLists) {
    if (auto* list = dynamic_cast<ui::Box*>(FindControl(msg_list.list))) list->RemoveAll();
  }
}

// ---- Handlers -----------------------------------------------------------------------------------

void RuzeRazoForm::InitControls() {
  input_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kInputEdit));
  speak_request_ = dynamic_cast<ui::Button*>(FindControl(names::kBtnSpeakRequest));
  ui::Box* root = GetRoot();
  if (!root) return;
  root->AttachBubbledEvent(ui::kEventAll, ToWeakCallback([this](ui::EventArgs* e) { return OnMsgListScroll(e); }));
  root->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  root->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  root->AttachBubbledEvent(ui::kEventUnSelect, [this](ui::EventArgs* e) { return OnUnselect(e); });
  if (input_edit_) {
    input_edit_->AttachEvent(ui::kEventReturn, ToWeakCallback([this](ui::EventArgs* e) { return OnInputReturn(e); }));
  }
  if (ui::Control* all = FindControl(names::kMsgListAll)) {
    all->AttachMenu(ToWeakCallback([this](ui::EventArgs* e) { return ShowMsgListMenu(e); }));
  }
}

bool RuzeRazoForm::OnClick(ui::EventArgs* args) {
  const std::wstring name = SenderName(args);
  if (name == names::kBtnClose) {
    ShowQuitBox();
  } else if (name == names::kBtnTop || name == names::kBtnNotTop) {
    top_most_ = !top_most_;
    SetTopMost(top_most_);
    if (ui::Control* top = FindControl(names::kBtnTop)) top->SetVisible(top_most_);
    if (ui::Control* not_top = FindControl(names::kBtnNotTop)) not_top->SetVisible(!top_most_);
  } else if (name == names::kBtnSend) {
    SendText();
  } else if (name == names::kBtnStart) {
    if (blind_date_section_ == kPrepareSection) {
      SendChangeToSelectSection();
    } else if (blind_date_section_ == kSelectSection) {
      SendChangeToPublishSection();
    }
  } else if (name == names::kBtnSpeakRequest) {
    OnSpeakRequestClicked();
  } else if (name == names::kBtnSpeakRequestGod) {
    SendSpeakRequestForSeatType(kGodSeatType);
  } else {
    for (const MsgList& msg_list : kMsgLists) {
      if (name != msg_list.tip) continue;
      if (auto* list = dynamic_cast<ui::ScrollableBox*>(FindControl(msg_list.list))) list->ScrollToEnd();
      if (args && args->pSender) args->pSender->SetVisible(false);
    }
  }
  return true;
}

void RuzeRazoForm::OnSpeakRequestClicked() {
  const SeatView* own = seats_.FindByToken(my_token_);
  const std::wstring data = speak_request_ ? speak_request_->GetDataID() : std::wstring();
  if (own) {
    if (own->index < 0) {
      SendLeaveHostSeat(my_token_);
    } else {
      SendSpeakFinished(own->index);
    }
  } else if (data == names::kSpeakDataLineUp) {
    if (IsOwner()) {
      SendUpHostSeat(kHostSeatIndex, my_token_);
    }
  } else if (data == names::kSpeakDataLineDown) {
    SendCancelSpeakRequest();
  }
}

bool RuzeRazoForm::OnSelect(ui::EventArgs*) { return true; }

bool RuzeRazoForm::OnUnselect(ui::EventArgs*) { return false; }

bool RuzeRazoForm::OnMsgListScroll(ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventScrollChange) return true;
  const std::wstring name = SenderName(args);
  for (const MsgList& msg_list : kMsgLists) {
    if (name != msg_list.list) continue;
    auto* list = dynamic_cast<ui::ScrollableBox*>(args->pSender);
    if (!list || list->GetScrollRange().cy > list->GetScrollPos().cy) break;
    if (ui::Control* tip = FindControl(msg_list.tip)) tip->SetVisible(false);
  }
  return true;
}

bool RuzeRazoForm::ShowMsgListMenu(ui::EventArgs*) {
  ui::Control* all = FindControl(names::kMsgListAll);
  if (!all || !all->IsVisible()) return true;
  const std::string me = AppContext::GetInstance()->GetToken();
  if (me != RuzeRazoManager::GetInstance()->GetRoomInfo().GetOwnerToken() && !IsSelfAdmin()) return true;
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(names::kMsgListMenuSkin, ui::GetCursorPos())) return true;
  if (ui::MenuElement* clear = menu->FindMenuItem(names::kMenuClearMsg)) {
    clear->AttachSelect(ToWeakCallback([this](ui::EventArgs*) {
      ClearMessageLists();
      return true;
    }));
  }
  menu->Show();
  return true;
}
