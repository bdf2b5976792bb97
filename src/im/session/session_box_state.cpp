/*
 * Keeps the times and the queue of open history queries from which a conversation's labels,
 * anchors and load-more cell follow. StartQuery queues a query and gives its anchor, and OnPage
 * takes the oldest queued one, so replies must come in the order of the queries. Received and sent
 * messages move the same times, which decide the next label. The free functions work on their
 * arguments alone.
 */
#include "im/session/session_box_state.h"

#include "im/richtext/message_text.h"

namespace session {

bool IsLocalTip(const nim::IMMessage& msg) {
  return msg.type_ == nim::kNIMMessageTypeTips && msg.status_ == nim::kNIMMsgLogStatusRefused;
}

std::vector<bool> PageTimeLabels(const std::vector<nim::IMMessage>& page) {
  std::vector<bool> labels(page.size(), false);
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page.size() == 1 || i + 1 == page.size()) {
      labels[i] = true;
      continue;
    }
    // The gap is measured to the next older message that counts, not to the last labelled one.
    // Times 880000, 640000 and 400000 lie 240000 apart, so only the oldest gets a label.
    int64_t reference = 0;
    for (std::size_t j = i + 1; j < page.size(); ++j) {
      if (!nim_comp::IsNoticeMessage(page[j])) {
        reference = page[j].timetag_;
        break;
      }
    }
    labels[i] = !IsLocalTip(page[i]) && page[i].timetag_ >= reference + kTimeLabelGapMs;
  }
  return labels;
}

int64_t SessionBoxState::StartQuery(bool first_page, bool one_more) {
  // The extra query after a tip leaves the wait for the first page as it is.
  if (!one_more) first_page_pending_ = first_page;
  pending_.push_back({first_page, one_more});
  return oldest_msg_time_;
}

PageOutcome SessionBoxState::OnPage(const std::vector<nim::IMMessage>& page, int code) {
  PendingQuery query;
  if (!pending_.empty()) {
    query = pending_.front();
    pending_.pop_front();
  }
  PageOutcome outcome;
  outcome.one_more = query.one_more;
  // Taken from the flag, not from the query: a message received in the meantime has ended the
  // wait, and the reply then counts as an older page.
  outcome.first = first_page_pending_ && !query.one_more;
  if (code != kQueryOk) {
    // Nothing was read: the same page may be asked again from the same anchor.
    outcome.failed = true;
    outcome.cell = LoadMoreState::kRetry;
    if (outcome.first) first_page_pending_ = false;
    return outcome;
  }
  // 20 messages may have more before them; 19 mean the history is at its end.
  if (!query.one_more && static_cast<int>(page.size()) < kHistoryPageSize) {
    outcome.cell = LoadMoreState::kAllShown;
  }
  if (outcome.first) {
    first_page_pending_ = false;
    // An own message sent before the reply has already set a later time, which must stand.
    if (last_msg_time_ == 0) {
      for (const nim::IMMessage& msg : page) {
        if (nim_comp::IsNoticeMessage(msg)) continue;
        last_msg_time_ = msg.timetag_;
        break;
      }
    }
  }
  if (!page.empty()) {
    oldest_msg_time_ = page.back().timetag_;
    // An empty page asks for nothing further, which ends a run of tips.
    outcome.query_one_more = IsLocalTip(page.back());
  }
  return outcome;
}

bool SessionBoxState::OnNewMessage(const nim::IMMessage& msg, bool* was_first) {
  bool label = false;
  *was_first = first_page_pending_;
  if (first_page_pending_) {
    // A later history query starts before this message.
    oldest_msg_time_ = msg.timetag_;
    label = true;
    first_page_pending_ = false;
  } else {
    label = msg.timetag_ >= last_msg_time_ + kTimeLabelGapMs;
  }
  // A message arriving late with an older time must not move the clock back.
  if (!nim_comp::IsNoticeMessage(msg)) last_msg_time_ = std::max(last_msg_time_, msg.timetag_);
  return label;
}

bool SessionBoxState::OnSendingMessage(const nim::IMMessage& msg) {
  bool label = true;
  if (last_msg_time_ != 0) {
    label = msg.timetag_ >= last_msg_time_ + kTimeLabelGapMs;
  } else if (oldest_msg_time_ == 0) {
    oldest_msg_time_ = msg.timetag_;
  }
  if (!nim_comp::IsNoticeMessage(msg)) last_msg_time_ = std::max(last_msg_time_, msg.timetag_);
  // As in a history page: the notice stands under the message it follows.
  return label && !IsLocalTip(msg);
}

std::string FindReadMark(const std::vector<MarkCandidate>& newest_first) {
  for (const MarkCandidate& c : newest_first) {
    // Own messages that failed or are unread are passed over, so an older one can carry the mark.
    if (!c.on_right) continue;
    if ((c.status == nim::kNIMMsgLogStatusSent || c.status == nim::kNIMMsgLogStatusReceipt) && c.read_by_peer)
      return c.id;
  }
  return {};
}

std::string PreviousOwnMessage(const std::vector<MarkCandidate>& newest_first, const std::string& removed) {
  bool past = false;
  for (const MarkCandidate& c : newest_first) {
    if (c.id == removed) {
      past = true;
      continue;
    }
    if (past && c.on_right) return c.id;
  }
  return {};
}

}  // namespace session
