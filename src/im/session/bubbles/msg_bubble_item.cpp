/*
 * Holds what the concrete bubbles share: it finds the skin's named controls, shows a message in
 * them and turns clicks and menu choices into the notify event. SetupControls must run after the
 * skin is filled and before BindMessage, which relies on the control pointers and the side it
 * stores. Later changes of status and time are written into the bound copy, msg_, so it stays in
 * step with the marks and the label. User actions end in RaiseAction, after which the bubble may
 * be gone.
 */
#include "im/session/bubbles/msg_bubble_item.h"

#include "common/json/json_read.h"
#include "im/im_account.h"
#include "im/photo_service.h"
#include "im/richtext/message_text.h"
#include "im/session/bubbles/bubble_rules.h"
#include "im/user_service.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/core/life_watch.h"
#include "platform/ui/window/window.h"

namespace nim_comp {

bool ShowsOnRight(const nim::IMMessage& msg) { return ShowsOnRight(msg, IsSelfImAccount); }

void MsgBubbleItem::SetupControls(bool on_right) {
  on_right_ = on_right;
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnChildClick(args); }));
  // These pointers stay null where the skin lacks the control or has another type under that name,
  // so their users check them first.
  bubble_box_ = dynamic_cast<ui::Box*>(FindSubControl(bubble_names::kBubbleBox));
  msg_time_ = dynamic_cast<ui::Label*>(FindSubControl(bubble_names::kMsgTime));
  header_button_ = FindSubControl(bubble_names::kHeaderButton);
  sender_name_ = dynamic_cast<ui::Label*>(FindSubControl(bubble_names::kSenderName));
  HideStatusMarks();
}

void MsgBubbleItem::BindMessage(const nim::IMMessage& msg) {
  msg_ = msg;
  SetName(nbase::UTF8ToWide(msg_.client_msg_id_));
  RefreshAvatar();
  // Status 7 shows nothing by itself: the row's read mark decides, and FillRow calls ShowStatus
  // for it afterwards. The marks are still hidden here, since a reused bubble may show those of
  // its previous message.
  if (msg_.status_ != nim::kNIMMsgLogStatusReceipt) ShowStatus(msg_.status_);
  else HideStatusMarks();
  // The flag attaches the menu once, however often the bubble is bound again. The session type is
  // read from the message because SetSessionType may be called only after binding.
  if (!on_right_ && msg_.session_type_ == nim::kNIMSessionTypeTeam && header_button_ && !avatar_menu_) {
    avatar_menu_ = true;
    header_button_->AttachMenu(ToWeakCallback([this](ui::EventArgs* args) { return OnAvatarMenu(args); }));
  }
}

void MsgBubbleItem::RefreshAvatar() {
  UserService* users = UserService::GetInstance();
  PhotoService* photos = PhotoService::GetInstance();
  nim::UserNameCard card;
  users->GetUserInfo(msg_.sender_accid_, &card);
  const Json::Value& ext = msg_.msg_setting_.server_ext_;
  if (card.GetIconUrl().empty() && ext.isObject()) {
    card.SetName(JsonString(ext, bubble_names::kExtNameKey));
    card.SetIconUrl(JsonString(ext, bubble_names::kExtAvatarKey));
    users->StoreUserCard(card);
    photos->DownloadUserPhoto(card);
  }
  if (header_button_) header_button_->SetBkImage(photos->GetUserPhoto(msg_.sender_accid_));
}

void MsgBubbleItem::ShowSenderName(bool show, const std::string& name) {
  if (!sender_name_) return;
  if (show) sender_name_->SetUTF8Text(name);
  sender_name_->SetVisible(show);
}

void MsgBubbleItem::ShowStatus(int log_status) {
  // Each mark is its own control, so the old one has to be hidden before the new one shows. A
  // status without a mark leaves them all hidden.
  HideStatusMarks();
  msg_.status_ = static_cast<nim::NIMMsgLogStatus>(log_status);
  const std::wstring mark = StatusMarkName(log_status);
  if (!mark.empty()) ShowMark(mark.c_str(), true);
}

void MsgBubbleItem::RequestDelete() { RaiseAction(kBubbleActionDelete); }

void MsgBubbleItem::ShowTimeLabel(bool show) {
  if (!msg_time_) return;
  // Reads the bound message's time, so call it after BindMessage.
  if (show) msg_time_->SetText(FormatMessageTime(msg_.timetag_, false));
  msg_time_->SetVisible(show);
}

void MsgBubbleItem::SetMessageTime(int64_t time) {
  msg_.timetag_ = time;
  // A hidden label is left alone, as ShowTimeLabel formats the stored time afresh when it shows
  // it.
  if (msg_time_ && msg_time_->IsOwnVisible()) msg_time_->SetText(FormatMessageTime(msg_.timetag_, false));
}

void MsgBubbleItem::HideStatusMarks() {
  for (const wchar_t* name : bubble_names::kHiddenStatusMarks) ShowMark(name, false);
}

void MsgBubbleItem::ShowMark(const wchar_t* name, bool show) {
  // Looked up by name on each call; a skin without the mark, such as a notice's, is simply passed
  // over.
  if (ui::Control* mark = FindSubControl(name)) mark->SetVisible(show);
}

bool MsgBubbleItem::RaiseAction(BubbleAction action) {
  // The watch is set before the event and lives on the stack, so the result can be read even when
  // a handler has deleted the bubble.
  const ui::LifeWatch self(this);
  SendEvent(ui::kEventNotify, static_cast<ui::WPARAM>(action), 0);
  return !self.IsGone();
}

bool MsgBubbleItem::OnChildClick(ui::EventArgs* args) {
  // A click on the bubble itself goes on to other handlers; one on a child control is answered
  // with false below, whether or not it raised an action.
  if (!args || !args->pSender || args->pSender == this) return true;
  const std::wstring name = args->pSender->GetName();
  if (name == bubble_names::kStatusResend) {
    RaiseAction(kBubbleActionResend);
  } else if (name == bubble_names::kHeaderButton) {
    RaiseAction(kBubbleActionHeader);
  } else if (name == bubble_names::kStatusReadCount) {
    RaiseAction(kBubbleActionReadCount);
  }
  return false;
}

bool MsgBubbleItem::ShowBubbleMenu(ui::EventArgs*) {
  PopupMenu(bubble_names::kBubbleMenu, bubble_names::kMenuDelete);
  return true;
}

bool MsgBubbleItem::OnAvatarMenu(ui::EventArgs*) {
  PopupMenu(bubble_names::kHeadMenu, bubble_names::kMenuAtTa);
  return false;
}

void MsgBubbleItem::PopupMenu(const wchar_t* skin, const wchar_t* item_name) {
  ui::Window* window = GetWindow();
  auto* menu = new ui::CMenuWnd(window ? window->GetHWND() : 0);
  if (!menu->Init(skin, ui::GetCursorPos())) return;
  if (ui::MenuElement* item = menu->FindMenuItem(item_name)) {
    // The callback runs after this call has returned, so it captures its own copy of the name
    // instead of the pointer.
    const std::wstring name = item_name;
    item->AttachSelect(ToWeakCallback([this, name](ui::EventArgs*) {
      OnMenuItem(name);
      return true;
    }));
    item->SetVisible(true);
  }
  menu->Show();
}

void MsgBubbleItem::OnMenuItem(const std::wstring& item) {
  if (item == bubble_names::kMenuDelete) {
    // Goes through the virtual RequestDelete, so a subclass can change what deleting does.
    RequestDelete();
  } else if (item == bubble_names::kMenuAtTa) {
    RaiseAction(kBubbleActionAtTa);
  }
}

}  // namespace nim_comp
