// What a conversation decides without its controls: which messages show a time label, where
// the next history page starts, what a history reply means for the load-more cell, and which
// own message carries the one read mark. session::SessionBox holds one and shows its answers.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_talk.h"

namespace session {

inline constexpr int kHistoryPageSize = 20;
// Two messages closer than this share one time label.
inline constexpr int64_t kTimeLabelGapMs = 300000;
inline constexpr int kQueryOk = 200;

// A tip the program stored itself (a refused send's notice): never sent, never a time anchor.
bool IsLocalTip(const nim::IMMessage& msg);

// For a history page (newest first): whether each message shows its time label. The oldest
// does; another does unless it is a local tip or lies within the gap after the next older
// message that counts for labels (notices do not).
std::vector<bool> PageTimeLabels(const std::vector<nim::IMMessage>& page);

// What the cell above the messages shows after a history reply.
enum class LoadMoreState { kMore, kAllShown, kRetry };

struct PageOutcome {
  bool first = false;          // it was the first page: scroll to the end, send a receipt
  bool one_more = false;       // the extra message after a tip: no page, the cell stays
  bool failed = false;         // the query failed: nothing shown, the anchor stays
  bool query_one_more = false; // its oldest is a local tip: fetch the message before it
  LoadMoreState cell = LoadMoreState::kMore;
};

class SessionBoxState {
 public:
  bool first_page_pending() const { return first_page_pending_; }
  int64_t last_msg_time() const { return last_msg_time_; }
  int64_t oldest_msg_time() const { return oldest_msg_time_; }

  // A history query goes out: the anchor it starts from. `one_more` for the single message
  // after a tip.
  int64_t StartQuery(bool first_page, bool one_more);
  // Its reply (the replies come in the order of the queries).
  PageOutcome OnPage(const std::vector<nim::IMMessage>& page, int code);
  bool QueryPending() const { return !pending_.empty(); }

  // A received message at the bottom: whether it shows its label; the times move. Returns
  // with `was_first` set when it ended the wait for the first page.
  bool OnNewMessage(const nim::IMMessage& msg, bool* was_first);
  // An own message being sent (or a local tip, never labelled) at the bottom: whether it
  // shows its label.
  bool OnSendingMessage(const nim::IMMessage& msg);

 private:
  struct PendingQuery {
    bool first = false;
    bool one_more = false;
  };
  bool first_page_pending_ = true;
  int64_t last_msg_time_ = 0;
  int64_t oldest_msg_time_ = 0;
  std::deque<PendingQuery> pending_;
};

// One shown own-or-peer message, newest first, for the read mark.
struct MarkCandidate {
  std::string id;
  bool on_right = false;
  int status = 0;
  bool read_by_peer = false;
};
// The newest own message that the peer has read and that was sent (status 6, or 7 already
// marked); "" when none.
std::string FindReadMark(const std::vector<MarkCandidate>& newest_first);
// The next older own message after `removed` (for a deleted marked message); "" when none.
std::string PreviousOwnMessage(const std::vector<MarkCandidate>& newest_first, const std::string& removed);

}  // namespace session
