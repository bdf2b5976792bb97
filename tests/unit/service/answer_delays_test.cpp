#include <gtest/gtest.h>

#include "service/answer_delays.h"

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
