// SessionBox: the messages' rows, as history pages, received messages and own sends add them;
// the list makes their bubbles as they come into view.
#include "app/log/log.h"
#include "im/session/bubble_rows.h"
#include "im/session/bubbles/msg_bubble_item.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/core/string_table.h"

namespace session {

namespace names = session_names;

bool SessionBox::ShowMsg(const nim::IMMessage& msg, bool first, bool show_time) {
  if (!msg_list_) return false;
  if (msg.client_msg_id_.empty()) {
    QLOG_WAR(names::kLogMsgIdEmpty);
    return false;
  }
  if (messages_.Find(msg.client_msg_id_)) {
    QLOG_WAR(names::kLogRepeatMsg) << msg.client_msg_id_;
    return false;
  }
  ShownMessage row;
  row.kind = nim_comp::BubbleKindOf(msg);
  // A custom message whose attachment is no JSON object shows nothing.
  if (row.kind == nim_comp::BubbleKind::kNone) return false;
  if (row.kind == nim_comp::BubbleKind::kUnknown) QLOG_WAR(names::kLogUnknownMsg) << msg.client_msg_id_ << static_cast<int>(msg.type_);
  row.msg = msg;
  row.on_right = nim_comp::ShowsOnRight(msg);
  row.show_time = show_time;
  if (first) return messages_.PushFront(std::move(row));
  return messages_.PushBack(std::move(row));
}

nim_comp::MsgBubbleItem* SessionBox::MadeBubble(const std::string& client_msg_id) const {
  const std::optional<size_t> index = messages_.Find(client_msg_id);
  if (!index || !msg_list_) return nullptr;
  return dynamic_cast<nim_comp::MsgBubbleItem*>(msg_list_->GetRowControl(*index));
}

bool SessionBox::ChangeMessage(const std::string& client_msg_id, const std::function<void(ShownMessage&)>& change) {
  const std::optional<size_t> index = messages_.Find(client_msg_id);
  if (!index) return false;
  messages_.Change(*index, change);
  if (msg_list_) msg_list_->RowChanged(*index);
  return true;
}

void SessionBox::RemoveMsgItem(const std::string& client_msg_id) {
  const std::optional<size_t> index = messages_.Find(client_msg_id);
  if (!index || !msg_list_) return;
  if (read_mark_id_ == client_msg_id) {
    const std::string previous = PreviousOwnMessage(MarkCandidates(), client_msg_id);
    read_mark_id_.clear();
    SetReadMark(previous);
  }
  messages_.Erase(*index);
  msg_list_->RowRemoved(*index);
}

void SessionBox::AddSendingMsg(const nim::IMMessage& msg) {
  const bool label = state_.OnSendingMessage(msg);
  if (!ShowMsg(msg, false, label)) return;
  msg_list_->RowInserted(messages_.size() - 1);
  msg_list_->EndDownAtNextArrange();
}

void SessionBox::RefreshBubbleHeads(const std::string& account) {
  if (!msg_list_) return;
  // Only the bubbles made show an avatar; the others take it when they are made.
  for (size_t i = 0; i < msg_list_->GetCount(); ++i) {
    auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(msg_list_->GetItemAt(i));
    if (bubble && msg_list_->GetRowIndex(bubble) >= 0 && bubble->GetBoundMessage().sender_accid_ == account)
      bubble->RefreshAvatar();
  }
}

void SessionBox::AddNewMsg(const nim::IMMessage& msg, bool new_window) {
  const bool at_end = msg_list_ && msg_list_->IsAtEnd();
  bool was_first = false;
  const bool label = state_.OnNewMessage(msg, &was_first);
  if (ShowMsg(msg, false, label)) msg_list_->RowInserted(messages_.size() - 1);
  // A box opened by a message shows it under the load-more cell; no history until asked.
  if (was_first) ShowLoadMoreCell(LoadMoreState::kMore);
  const bool flash = msg.feature_ != nim::kNIMMessageFeatureSyncMsg && msg.type_ != nim::kNIMMessageTypeNotification;
  if (form_) form_->OnNewMsg(*this, new_window, flash);
  if (at_end && msg_list_) msg_list_->EndDownAtNextArrange();
  SendReceiptIfNeeded(true);
}

void SessionBox::OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t msg_time) {
  int status = nim::kNIMMsgLogStatusSendFailed;
  switch (code) {
    case names::kCodeSent:
      status = nim::kNIMMsgLogStatusSent;
      break;
    case names::kCodeFailed:
      break;
    case names::kCodeShownAsFailed:
      status = names::kStatusShownAsFailed;
      break;
    case names::kCodeRefused:
      status = nim::kNIMMsgLogStatusRefused;
      break;
    default:
      QLOG_WAR(names::kLogUnknownAck) << code;
      break;
  }
  const bool shown = ChangeMessage(client_msg_id, [&](ShownMessage& row) {
    row.msg.status_ = static_cast<nim::NIMMsgLogStatus>(status);
    row.read_mark = false;
    // The service's clock orders the conversation, not this machine's; an ack without a time
    // keeps the local one.
    if (code == names::kCodeSent && msg_time > 0) row.msg.timetag_ = msg_time;
  });
  if (shown && code == names::kCodeRefused) {
    AddTip(ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kSentButRejected));
  }
}

bool SessionBox::OnBoxEvent(ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventNotify) return true;
  auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(args->pSender);
  if (!bubble) return true;
  const std::string id = bubble->GetBoundMessage().client_msg_id_;
  if (args->wParam == nim_comp::kBubbleActionDelete) {
    // The bubble shows another row after this: nothing of it is read again.
    RemoveMsgItem(id);
    nim::MsgLog::DeleteAsync(peer_.id, type_, id, nullptr);
  } else if (args->wParam == nim_comp::kBubbleActionResend) {
    Resend(id);
  }
  return true;
}

}  // namespace session
