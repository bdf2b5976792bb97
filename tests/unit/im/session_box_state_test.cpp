// What a conversation decides without its controls: time labels of history pages and of new
// and sent messages (4:59 apart share one, 5:00 apart do not, notices never move the
// reference, a local tip shows none), what each history reply does to the load-more cell and
// the anchor (a failed query offers a retry and moves nothing, the one message fetched after a
// tip is no page), and the one read mark and where it goes when its message is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im/session/session_box_state.h"

namespace {

using session::LoadMoreState;
using session::SessionBoxState;

constexpr int64_t kT0 = 1765000000000;
constexpr int64_t kMin = 60000;

nim::IMMessage Msg(const std::string& id, int64_t time, nim::NIMMessageType type = nim::kNIMMessageTypeText,
                   nim::NIMMsgLogStatus status = nim::kNIMMsgLogStatusRead) {
  nim::IMMessage msg;
  msg.client_msg_id_ = id;
  msg.timetag_ = time;
  msg.type_ = type;
  msg.status_ = status;
  return msg;
}

nim::IMMessage LocalTip(const std::string& id, int64_t time) {
  return Msg(id, time, nim::kNIMMessageTypeTips, nim::kNIMMsgLogStatusRefused);
}

std::vector<nim::IMMessage> Page(int count, int64_t newest) {
  std::vector<nim::IMMessage> page;
  for (int i = 0; i < count; ++i) page.push_back(Msg("m" + std::to_string(i), newest - i * 1000));
  return page;
}

TEST(SessionBoxStateTest, PageLabelsFollowTheFiveMinuteGapFromTheNextOlderCountingMessage) {
  struct Case {
    const char* what;
    std::vector<nim::IMMessage> page;  // newest first
    std::vector<bool> labels;
  };
  const Case cases[] = {
      {"one message", {Msg("a", kT0)}, {true}},
      {"4:59 apart share one", {Msg("b", kT0 + 5 * kMin - 1000), Msg("a", kT0)}, {false, true}},
      {"5:00 apart get two", {Msg("b", kT0 + 5 * kMin), Msg("a", kT0)}, {true, true}},
      {"a notice in between is no reference",
       {Msg("c", kT0 + 5 * kMin), Msg("n", kT0 + 4 * kMin, nim::kNIMMessageTypeNotification), Msg("a", kT0)},
       {true, false, true}},
      {"a local tip shows none", {LocalTip("t", kT0 + 10 * kMin), Msg("a", kT0)}, {false, true}},
      {"a received tip does", {Msg("t", kT0 + 10 * kMin, nim::kNIMMessageTypeTips), Msg("a", kT0)}, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(session::PageTimeLabels(c.page), c.labels) << c.what;
}

TEST(SessionBoxStateTest, HistoryRepliesSetTheCellAndTheAnchor) {
  SessionBoxState state;
  EXPECT_EQ(state.StartQuery(true, false), 0) << "the first page starts at the newest";
  const auto first = Page(session::kHistoryPageSize, kT0);
  session::PageOutcome outcome = state.OnPage(first, 200);
  EXPECT_TRUE(outcome.first);
  EXPECT_EQ(outcome.cell, LoadMoreState::kMore) << "a full page: more may follow";
  EXPECT_EQ(state.oldest_msg_time(), first.back().timetag_);
  EXPECT_EQ(state.last_msg_time(), kT0);

  // A failed query: retry offered, the anchor stays, the next query asks the same again.
  const int64_t anchor = state.StartQuery(false, false);
  outcome = state.OnPage({}, 415);
  EXPECT_TRUE(outcome.failed);
  EXPECT_FALSE(outcome.first);
  EXPECT_EQ(outcome.cell, LoadMoreState::kRetry);
  EXPECT_EQ(state.StartQuery(false, false), anchor);

  // A short page ends the history; its oldest is a local tip: one more message is fetched, and
  // that reply (one message) is no page: it does not say "all shown".
  auto last = Page(5, anchor - 1000);
  last.back() = LocalTip("tip", anchor - 9000);
  outcome = state.OnPage(last, 200);
  EXPECT_EQ(outcome.cell, LoadMoreState::kAllShown);
  EXPECT_TRUE(outcome.query_one_more);
  state.StartQuery(false, true);
  outcome = state.OnPage({Msg("before-tip", anchor - 10000)}, 200);
  EXPECT_TRUE(outcome.one_more);
  EXPECT_FALSE(outcome.query_one_more);
  EXPECT_EQ(outcome.cell, LoadMoreState::kMore) << "left as it is";
  EXPECT_EQ(state.oldest_msg_time(), anchor - 10000);
}

TEST(SessionBoxStateTest, AFailedFirstPageEndsTheWaitAndAnEmptyOneShowsAll) {
  SessionBoxState failed;
  failed.StartQuery(true, false);
  const session::PageOutcome outcome = failed.OnPage({}, 408);
  EXPECT_TRUE(outcome.first);
  EXPECT_EQ(outcome.cell, LoadMoreState::kRetry);
  EXPECT_FALSE(failed.first_page_pending());

  SessionBoxState empty;
  empty.StartQuery(true, false);
  EXPECT_EQ(empty.OnPage({}, 200).cell, LoadMoreState::kAllShown);
  EXPECT_EQ(empty.oldest_msg_time(), 0);
}

TEST(SessionBoxStateTest, NewAndSentMessagesTakeLabelsByTheGapAndNoticesMoveNothing) {
  SessionBoxState state;
  bool was_first = false;
  EXPECT_TRUE(state.OnNewMessage(Msg("a", kT0), &was_first)) << "the first message of a box";
  EXPECT_TRUE(was_first);
  EXPECT_EQ(state.oldest_msg_time(), kT0) << "history starts before it";
  EXPECT_FALSE(state.OnNewMessage(Msg("b", kT0 + 5 * kMin - 1000), &was_first));
  EXPECT_FALSE(was_first);
  EXPECT_FALSE(state.OnSendingMessage(LocalTip("tip", kT0 + 20 * kMin)));
  EXPECT_EQ(state.last_msg_time(), kT0 + 5 * kMin - 1000) << "a tip is no reference";
  EXPECT_TRUE(state.OnSendingMessage(Msg("c", kT0 + 10 * kMin - 1000)));
  EXPECT_FALSE(state.OnNewMessage(Msg("d", kT0 + 14 * kMin), &was_first));
}

TEST(SessionBoxStateTest, OneReadMarkOnTheNewestReadOwnMessage) {
  using session::MarkCandidate;
  const std::vector<MarkCandidate> bubbles = {
      // newest first
      {"peer-3", false, nim::kNIMMsgLogStatusRead, false},
      {"own-3", true, nim::kNIMMsgLogStatusSent, false},     // not read yet
      {"own-2", true, nim::kNIMMsgLogStatusSendFailed, true}, // failed: never marked
      {"own-1", true, nim::kNIMMsgLogStatusSent, true},
      {"own-0", true, nim::kNIMMsgLogStatusReceipt, true},
  };
  EXPECT_EQ(session::FindReadMark(bubbles), "own-1");
  EXPECT_EQ(session::FindReadMark({}), "");
  EXPECT_EQ(session::PreviousOwnMessage(bubbles, "own-1"), "own-0");
  EXPECT_EQ(session::PreviousOwnMessage(bubbles, "own-0"), "") << "none older";
  EXPECT_EQ(session::PreviousOwnMessage(bubbles, "own-3"), "own-2");
}

}  // namespace
