#include <gtest/gtest.h>

#include "service/answer_delays.h"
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
  delays.Set("/v1/ruzerazo/tab/list", milliseconds(200));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(200));
  delays.Set("/v1/ruzerazo/tab/list", milliseconds(0));
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), milliseconds(0));
  delays.Set("/a", milliseconds(5));
  delays.Set("/a", milliseconds(-1));
  EXPECT_EQ(delays.For("/a"), milliseconds(0));
}

}  // namespace
}  // namespace talvo::service

namespace talvo::service {
namespace {

TEST(AnswerDelays, TheOperatorSetsAndEndsAPathsDelay) {
  AnswerDelays delays;
  CommandTable table;
  RegisterHttpCommands(table, delays);
  EXPECT_TRUE(table.Run({"delay-path", "/v1/ruzerazo/tab/list", "1500"}).ok);
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), std::chrono::milliseconds(1500));
  EXPECT_TRUE(table.Run({"delay-path", "/v1/ruzerazo/tab/list", "0"}).ok);
  EXPECT_EQ(delays.For("/v1/ruzerazo/tab/list"), std::chrono::milliseconds(0));
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"delay-path", "v1/x", "10"}, {"delay-path", "/x", "-1"},
        {"delay-path", "/x", "600001"}, {"delay-path", "/x", "1s"}, {"delay-path", "/x"}}) {
    EXPECT_FALSE(table.Run(bad).ok) << bad.size();
  }
  EXPECT_EQ(delays.For("/x"), std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace talvo::service
