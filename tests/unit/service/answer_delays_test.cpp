/*
 * Checks two per-path tables, one of delays and one of forced failures, both directly and through
 * the operator's commands. RegisterHttpCommands ties the commands to the very objects the test
 * holds, so what a command does shows up in For or TakeNext. A delay stays until it is replaced or
 * set to zero or less, while a failure is a count that TakeNext uses up one at a time. The last
 * test looks at the reply FailedAnswer builds for a path.
 */
#include <gtest/gtest.h>

#include "service/answer_delays.h"
#include "service/answer_faults.h"
#include "service/ctl/http_commands.h"

namespace talvo::service {
namespace {

using std::chrono::milliseconds;

TEST(AnswerDelays, HoldsOnePathUntilClearedAndLeavesOthersAlone) {
  AnswerDelays delays;
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(0));
  delays.Set("/v1/ruzerazo/tab/list", milliseconds(1500));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(1500));
  EXPECT_EQ(delays.For("/v2/ruzerazo/home/list"), milliseconds(0));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list/"), milliseconds(0)) << "paths match exactly";
  // A second Set replaces the first: the delay is now 200, not 1700.
  delays.Set("/v1/ruzerazo/tab/list", milliseconds(200));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(200));
  delays.Set("/v1/ruzerazo/tab/list", milliseconds(0));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(0));
  delays.Set("/a", milliseconds(5));
  // A negative delay clears the path as zero does, so 5 and then -1 read back as 0.
  delays.Set("/a", milliseconds(-1));
  EXPECT_EQ(delays.For("/a"), milliseconds(0));
}

}  // namespace
}  // namespace talvo::service

namespace talvo::service {
namespace {

TEST(AnswerDelays, TheOperatorSetsAndEndsAPathsDelay) {
  AnswerDelays delays;
  AnswerFaults faults;
  CommandTable table;
  RegisterHttpCommands(table, delays, faults);
  EXPECT_TRUE(table.Run({"delay-path", "/v1/ruzerazo/tab/list", "1500"}).ok);
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), std::chrono::milliseconds(1500));
  EXPECT_TRUE(table.Run({"delay-path", "/v1/ruzerazo/tab/list", "0"}).ok);
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), std::chrono::milliseconds(0));
  // Refused in turn: a path without its leading slash, a negative delay, one above the limit, a
  // number with a unit, and no number.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"delay-path", "v1/x", "10"}, {"delay-path", "/x", "-1"},
        {"delay-path", "/x", "600001"}, {"delay-path", "/x", "1s"}, {"delay-path", "/x"}}) {
    EXPECT_FALSE(table.Run(bad).ok) << bad.size();
  }
  // Four of the refused commands named /x, so a zero here shows that a refusal stores nothing.
  EXPECT_EQ(delays.For("/x"), std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace talvo::service

namespace talvo::service {
namespace {

TEST(AnswerFaults, TheOperatorFailsAPathsNextAnswersAndNoOthers) {
  AnswerDelays delays;
  AnswerFaults faults;
  CommandTable table;
  RegisterHttpCommands(table, delays, faults);
  EXPECT_FALSE(faults.TakeNext("/v1/user/fans/list"));
  ASSERT_TRUE(table.Run({"fail-path", "/v1/user/fans/list"}).ok);
  // Asking about another path must not use up the failure; the next line still finds it.
  EXPECT_FALSE(faults.TakeNext("/v1/user/fans/list/")) << "paths match exactly";
  EXPECT_TRUE(faults.TakeNext("/v1/user/fans/list"));
  EXPECT_FALSE(faults.TakeNext("/v1/user/fans/list")) << "one by default";
  ASSERT_TRUE(table.Run({"fail-path", "/a", "2"}).ok);
  EXPECT_TRUE(faults.TakeNext("/a"));
  EXPECT_TRUE(faults.TakeNext("/a"));
  EXPECT_FALSE(faults.TakeNext("/a"));
  ASSERT_TRUE(table.Run({"fail-path", "/a", "3"}).ok);
  // The 0 replaces the 3 failures still waiting, it is not added to them.
  ASSERT_TRUE(table.Run({"fail-path", "/a", "0"}).ok);
  EXPECT_FALSE(faults.TakeNext("/a")) << "0 ends it";
  // The count may be left out here, unlike that of delay-path, so the too-short command is the one
  // without a path.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"fail-path", "a"}, {"fail-path", "/a", "-1"}, {"fail-path", "/a", "x"},
        {"fail-path", "/a", "1001"}, {"fail-path"}}) {
    EXPECT_FALSE(table.Run(bad).ok) << bad.size();
  }
  EXPECT_FALSE(faults.TakeNext("/a"));
}

TEST(AnswerFaults, AFailedAnswerIsHttp500WithTheInternalErrorInThePathsEnvelope) {
  const HttpResponse main = FailedAnswer("/v1/user/fans/list");
  EXPECT_EQ(main.status, 500);
  // The quotes in the searched text pin the code as a JSON string, not a number.
  EXPECT_NE(main.body.find("\"code\":\"5000\""), std::string::npos) << main.body;
  // The room path gets the other envelope, where the code's field is mcode.
  const HttpResponse room = FailedAnswer("/room/api/v1/info/open");
  EXPECT_NE(room.body.find("\"mcode\":\"5000\""), std::string::npos) << room.body;
}

}  // namespace
}  // namespace talvo::service
