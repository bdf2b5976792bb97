// SessionBox: the bubbles, as history pages, received messages and own sends add them.
#include "app/log/log.h"
#include "im/richtext/message_text.h"
#include "im/session/bubbles/bubble_constants.h"
#include "im/session/bubbles/msg_bubble_item.h"
#include "im/session/bubbles/msg_bubble_notice.h"
#include "im/session/bubbles/msg_bubble_sticker.h"
#include "im/session/bubbles/msg_bubble_text.h"
#include "im/session/bubbles/msg_bubble_unknown.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/list_box.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"

namespace session {

namespace names = session_names;

namespace {

// The bubble for the message's kind; null for a custom message whose attachment is no JSON
// object (nothing is shown for it).
std::unique_ptr<nim_comp::MsgBubbleItem> NewBubble(const nim::IMMessage& msg) {
  if (msg.type_ == nim::kNIMMessageTypeText) return std::make_unique<nim_comp::MsgBubbleText>();
  if (msg.type_ == nim::kNIMMessageTypeTips) return std::make_unique<nim_comp::MsgBubbleNotice>();
  if (msg.type_ == nim::kNIMMessageTypeCustom) {
    Json::Value attach;
    if (!nim_comp::ParseJsonText(msg.attach_, attach) || !attach.isObject()) return nullptr;
    const Json::Value& kind = attach[bubble_names::kAttachTypeKey];
    if (kind.isInt() && kind.asInt() == bubble_names::kStickerAttachType)
      return std::make_unique<nim_comp::MsgBubbleSticker>();
  }
  QLOG_WAR(names::kLogUnknownMsg) << msg.client_msg_id_ << static_cast<int>(msg.type_);
  return std::make_unique<nim_comp::MsgBubbleUnknown>();
}

}  // namespace

nim_comp::MsgBubbleItem* SessionBox::ShowMsg(const nim::IMMessage& msg, bool first, bool show_time) {
  if (!msg_list_) return nullptr;
  if (msg.client_msg_id_.empty()) {
    QLOG_WAR(names::kLogMsgIdEmpty);
    return nullptr;
  }
  if (bubble_map_.count(msg.client_msg_id_)) {
    QLOG_WAR(names::kLogRepeatMsg) << msg.client_msg_id_;
    return nullptr;
  }
  std::unique_ptr<nim_comp::MsgBubbleItem> made = NewBubble(msg);
  if (!made) return nullptr;
  const bool right = nim_comp::ShowsOnRight(msg);
  ui::GlobalManager::FillBox(made.get(), right ? bubble_names::kBubbleRightSkin : bubble_names::kBubbleLeftSkin);
  nim_comp::MsgBubbleItem* bubble = made.release();
  if (first) {
    // Below the load-more cell when it stands at the top.
    const bool cell_on_top = load_more_cell_ && msg_list_->GetCount() > 0 && msg_list_->GetItemAt(0) == load_more_cell_;
    msg_list_->AddAt(bubble, cell_on_top ? 1 : 0);
  } else {
    msg_list_->Add(bubble);
  }
  bubble->SetupControls(right);
  bubble->BindMessage(msg);
  bubble->SetSessionId(peer_.id);
  bubble->SetSessionType(type_);
  bubble->ShowTimeLabel(show_time);
  if (right || type_ == nim::kNIMSessionTypeP2P) bubble->ShowSenderName(false, "");
  bubble_map_[msg.client_msg_id_] = bubble;
  if (first) {
    bubble_list_.push_front(bubble);
  } else {
    bubble_list_.push_back(bubble);
  }
  return bubble;
}

nim_comp::MsgBubbleItem* SessionBox::FindBubble(const std::string& client_msg_id) const {
  const auto it = bubble_map_.find(client_msg_id);
  return it == bubble_map_.end() ? nullptr : it->second;
}

int SessionBox::RemoveMsgItem(const std::string& client_msg_id) {
  nim_comp::MsgBubbleItem* bubble = FindBubble(client_msg_id);
  if (!bubble || !msg_list_) return -1;
  if (read_mark_id_ == client_msg_id) {
    const std::string previous = PreviousOwnMessage(MarkCandidates(), client_msg_id);
    read_mark_id_.clear();
    SetReadMark(previous);
  }
  const int index = msg_list_->GetItemIndex(bubble);
  bubble_list_.remove(bubble);
  bubble_map_.erase(client_msg_id);
  msg_list_->Remove(bubble);
  return index;
}

void SessionBox::RemoveWritingCell() {
  if (!msg_list_ || !writing_cell_) return;
  msg_list_->Remove(writing_cell_);
  writing_cell_ = nullptr;
}

void SessionBox::AddSendingMsg(const nim::IMMessage& msg) {
  RemoveWritingCell();
  const bool label = state_.OnSendingMessage(msg);
  ShowMsg(msg, false, label);
  if (msg_list_) msg_list_->EndDownAtNextArrange();
}

void SessionBox::RefreshBubbleHeads(const std::string& account) {
  for (nim_comp::MsgBubbleItem* bubble : bubble_list_) {
    if (bubble->GetBoundMessage().sender_accid_ == account) bubble->RefreshAvatar();
  }
}

void SessionBox::AddNewMsg(const nim::IMMessage& msg, bool new_window) {
  const bool at_end = msg_list_ && msg_list_->IsAtEnd();
  bool was_first = false;
  const bool label = state_.OnNewMessage(msg, &was_first);
  ShowMsg(msg, false, label);
  // A box opened by a message shows it under the load-more cell; no history until asked.
  if (was_first) ShowLoadMoreCell(LoadMoreState::kMore);
  RemoveWritingCell();
  const bool flash = msg.feature_ != nim::kNIMMessageFeatureSyncMsg && msg.type_ != nim::kNIMMessageTypeNotification;
  if (form_) form_->OnNewMsg(*this, new_window, flash);
  if (at_end && msg_list_) msg_list_->EndDownAtNextArrange();
  SendReceiptIfNeeded(true);
}

void SessionBox::OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t msg_time) {
  nim_comp::MsgBubbleItem* bubble = FindBubble(client_msg_id);
  if (!bubble) return;
  switch (code) {
    case names::kCodeSent:
      bubble->ShowStatus(nim::kNIMMsgLogStatusSent);
      // The service's clock orders the conversation, not this machine's; an ack without a
      // time keeps the local one.
      if (msg_time > 0) bubble->SetMessageTime(msg_time);
      break;
    case names::kCodeFailed:
      bubble->ShowStatus(nim::kNIMMsgLogStatusSendFailed);
      break;
    case names::kCodeShownAsFailed:
      bubble->ShowStatus(names::kStatusShownAsFailed);
      break;
    case names::kCodeRefused:
      bubble->ShowStatus(nim::kNIMMsgLogStatusRefused);
      AddTip(ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kSentButRejected));
      break;
    default:
      QLOG_WAR(names::kLogUnknownAck) << code;
      bubble->ShowStatus(nim::kNIMMsgLogStatusSendFailed);
      break;
  }
}

bool SessionBox::OnBoxEvent(ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventNotify) return true;
  auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(args->pSender);
  if (!bubble) return true;
  const std::string id = bubble->GetBoundMessage().client_msg_id_;
  if (args->wParam == nim_comp::kBubbleActionDelete) {
    // The bubble is gone after this: nothing of it is read again.
    RemoveMsgItem(id);
    nim::MsgLog::DeleteAsync(peer_.id, type_, id, nullptr);
  } else if (args->wParam == nim_comp::kBubbleActionResend) {
    Resend(id);
  }
  return true;
}

}  // namespace session
