// SessionBox: read receipts both ways, and the one read mark on the newest own message the
// peer has read.
#include <algorithm>

#include "app/log/log.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/controls/list_box.h"

namespace session {

namespace names = session_names;

// A null form_ answers false before the window is asked, so the calls after it need no check of
// their own.
bool SessionBox::IsShownInFront() const {
  return form_ && form_->active_box() == this && form_->IsActiveWindow() && !form_->IsMinimized() &&
         form_->IsWindowVisible();
}

// Walks back from the newest row, past the user's own, to the peer's latest message and
// acknowledges that one alone. A receipt already sent for it ends the call, and older messages are
// not looked at. With `test_visibility` the box must also be in front and scrolled to its end.
void SessionBox::SendReceiptIfNeeded(bool test_visibility) {
  if (type_ != nim::kNIMSessionTypeP2P) return;
  if (test_visibility && !(IsShownInFront() && msg_list_ && msg_list_->IsAtEnd())) return;
  for (auto it = messages_.end(); it != messages_.begin();) {
    --it;
    if (it->on_right) continue;
    const nim::IMMessage& msg = it->msg;
    if (nim::MsgLog::QueryReceiptSent(msg)) return;
    nim::MsgLog::SendReceiptAsync(msg.ToJsonString(), [](const nim::MessageStatusChangedResult& result) {
      for (const nim::MessageStatusChanged& change : result.results_)
        QLOG_APP(names::kLogReceipt) << change.talk_id_ << change.msg_timetag_ << result.rescode_;
    });
    return;
  }
}

// `oldest` counts rows from the top of the list: with 50 rows and `oldest` 20 the result runs from
// row 19 down to row 0. SIZE_MAX is cut to the row count and takes them all.
std::vector<MarkCandidate> SessionBox::MarkCandidates(size_t oldest) const {
  const size_t count = std::min(oldest, messages_.size());
  std::vector<MarkCandidate> candidates;
  candidates.reserve(count);
  for (size_t i = count; i-- > 0;) {
    const ShownMessage& row = messages_.at(i);
    const nim::IMMessage& msg = row.msg;
    candidates.push_back({msg.client_msg_id_, row.on_right, static_cast<int>(msg.status_),
                          row.on_right && nim::MsgLog::QueryMessageBeReaded(msg)});
  }
  return candidates;
}

void SessionBox::SetReadMark(const std::string& id) {
  // The former row goes back to plain sent before the new one is marked, so the mark moves instead
  // of spreading. Setting the same id again skips this.
  if (!read_mark_id_.empty() && read_mark_id_ != id) {
    ChangeMessage(read_mark_id_, [](ShownMessage& row) {
      row.read_mark = false;
      row.msg.status_ = nim::kNIMMsgLogStatusSent;
    });
  }
  read_mark_id_ = id;
  if (id.empty()) return;
  ChangeMessage(id, [](ShownMessage& row) {
    row.read_mark = true;
    row.msg.status_ = nim::kNIMMsgLogStatusReceipt;
  });
}

void SessionBox::ShowReadMark(size_t oldest) {
  const std::string id = FindReadMark(MarkCandidates(oldest));
  if (id.empty()) return;
  SetReadMark(id);
  read_mark_found_ = true;
}

void SessionBox::OnMsgStatusChanged() {
  const std::string id = FindReadMark(MarkCandidates());
  // Finding nothing leaves the present mark where it is.
  if (id.empty()) return;
  SetReadMark(id);
  read_mark_found_ = true;
}

}  // namespace session
