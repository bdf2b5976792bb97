/*
 * Drives the per-gift countdowns with a hand-set clock, so that no test has to wait. Start begins
 * a countdown under a gift's name, and SecondsLeft and All work out what is left from the current
 * time.
 */
#include "ruzerazo/session/records/free_gift_countdowns.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class FreeGiftCountdownsTest : public ::testing::Test {
 protected:
  // Must be declared before countdowns_, whose clock function reads it on every call; moving now_
  // therefore moves time.
  FreeGiftCountdowns::Clock::time_point now_ = FreeGiftCountdowns::Clock::time_point(1000s);
  FreeGiftCountdowns countdowns_{300s, [this] { return now_; }};
};

// A started second counts in full: after 299001 ms, 999 ms remain and give 1. An ended countdown
// stays at 0, while -1 means there is none.
TEST_F(FreeGiftCountdownsTest, SecondsLeftAreRoundedUpAndEndAtZero) {
  countdowns_.Start("rose");
  struct Case {
    std::chrono::milliseconds after;
    int left;
  } cases[] = {{0ms, 300}, {1ms, 300}, {999ms, 300}, {1000ms, 299}, {299'001ms, 1},
               {300'000ms, 0}, {3'600'000ms, 0}};
  const auto start = now_;
  for (const Case& c : cases) {
    now_ = start + c.after;
    EXPECT_EQ(countdowns_.SecondsLeft("rose"), c.left) << c.after.count() << " ms";
  }
  EXPECT_EQ(countdowns_.SecondsLeft("lily"), -1) << "no countdown";
}

// Restart renews even an ended countdown but never creates one, so "lily" stays at -1 until Start.
TEST_F(FreeGiftCountdownsTest, ARestartWaitsAgainOnlyForAGiftCounting) {
  countdowns_.Start("rose");
  now_ += 400s;
  EXPECT_TRUE(countdowns_.Restart("rose"));
  EXPECT_FALSE(countdowns_.Restart("lily"));
  EXPECT_EQ(countdowns_.SecondsLeft("lily"), -1);
  now_ += 10s;
  countdowns_.Start("lily");
  // "rose" was renewed 10 seconds ago, hence 290.
  EXPECT_EQ(countdowns_.All(), (std::vector<std::pair<std::string, int>>{{"lily", 300}, {"rose", 290}}));
  countdowns_.Clear();
  EXPECT_TRUE(countdowns_.All().empty());
  EXPECT_EQ(countdowns_.SecondsLeft("rose"), -1);
}

}  // namespace
