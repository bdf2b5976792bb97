// The blind-date round's plain state: the select countdown and its "surplusTime", the section
// bar, the heart boxes and the heart's run.
#include "ruzerazo/window/blind_date_round.h"

#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/window/widgets/heart_run.h"

namespace blind_date_round_test {

using blind_date::Rect;
using blind_date::SelectCountdown;

// The text counts only if all of it is a number from 1 to 300. Unlike the JSON records, nothing is
// salvaged from "12x" or " 12": both start at 300, as do zero, negative, too large and overlong
// values.
TEST(SelectCountdownTest, ALateJoinerCountsFromTheRemainingTimeAnythingElseFromThreeHundred) {
  struct Case {
    const char* surplus;
    int seconds;
  };
  for (const Case c : {Case{"120", 120}, Case{"1", 1}, Case{"299", 299}, Case{"300", 300},
                       Case{"0", 300}, Case{"", 300}, Case{"abc", 300}, Case{"-5", 300},
                       Case{"100000", 300}, Case{"12x", 300}, Case{" 12", 300},
                       Case{"99999999999999999999", 300}}) {
    SelectCountdown countdown;
    countdown.Start(c.surplus);
    EXPECT_EQ(countdown.seconds(), c.seconds) << '"' << c.surplus << '"';
  }
}

// EnterPrepare makes just the next Start ignore its text: "120" then gives 300. The Start after
// that listens again, so "90" gives 90.
TEST(SelectCountdownTest, AfterAPrepareSectionEverySelectSectionIsAFullOne) {
  SelectCountdown countdown;
  countdown.Start("120");
  EXPECT_EQ(countdown.seconds(), 120);
  countdown.EnterPrepare();
  countdown.Start("120");
  EXPECT_EQ(countdown.seconds(), 300) << "the window has passed a prepare section";
  countdown.Start("90");
  EXPECT_EQ(countdown.seconds(), 90) << "a room state of the same section sets the clock again";
}

// Tick tells whether time is left after the step. From 3 it returns true at 2 and at 1, then false
// at 0, and later ticks change nothing.
TEST(SelectCountdownTest, TicksDownToZeroAndStops) {
  SelectCountdown countdown;
  countdown.Start("3");
  EXPECT_TRUE(countdown.Tick());
  EXPECT_TRUE(countdown.Tick());
  EXPECT_FALSE(countdown.Tick());
  EXPECT_EQ(countdown.seconds(), 0);
  EXPECT_FALSE(countdown.Tick());
  EXPECT_EQ(countdown.seconds(), 0) << "never below zero";
}

TEST(SelectCountdownTest, TextIsMinutesAndSeconds) {
  EXPECT_EQ(blind_date::CountdownText(300), L"05:00");
  EXPECT_EQ(blind_date::CountdownText(120), L"02:00");
  // 61 seconds shows both the split at 60 and the padding with zeros.
  EXPECT_EQ(blind_date::CountdownText(61), L"01:01");
  EXPECT_EQ(blind_date::CountdownText(9), L"00:09");
}

// Section 0 sets all three parts, which resets the bar. Sections 1 and 2 change just the part that
// becomes active and leave the others marked as unchanged. A filled run is made of long dashes, an
// open one of hyphens.
TEST(SectionBarTest, EachSectionDrawsItsRunsAndColours) {
  const std::wstring a = L"———————", b = L"——-----", c = L"-----——", d = L"----------",
                     e = L"-----------------";
  const auto prepare = blind_date::SectionBarFor(0);
  ASSERT_TRUE(prepare);
  EXPECT_EQ(prepare->first.text, a + L"准备环节");
  EXPECT_EQ(prepare->first.color, L"pink_gender");
  EXPECT_EQ(prepare->second.text, d + L"心动选择");
  EXPECT_EQ(prepare->second.color, L"section_unselect");
  EXPECT_EQ(prepare->third.text, d + L"公布心动" + e);
  EXPECT_EQ(prepare->third.color, L"section_unselect");

  const auto select = blind_date::SectionBarFor(1);
  ASSERT_TRUE(select);
  EXPECT_FALSE(select->first.changed);
  EXPECT_EQ(select->second.text, b + L"心动选择");
  EXPECT_EQ(select->second.color, L"pink_gender");
  EXPECT_FALSE(select->third.changed);

  const auto publish = blind_date::SectionBarFor(2);
  ASSERT_TRUE(publish);
  EXPECT_FALSE(publish->first.changed);
  EXPECT_EQ(publish->third.text, c + L"公布心动" + a);
  EXPECT_EQ(publish->third.color, L"pink_gender");

  // Other section numbers give an empty result, so callers must test it before using the parts.
  for (int other : {-1, 3, 18}) EXPECT_FALSE(blind_date::SectionBarFor(other)) << other;
}

TEST(HeartTargetTest, ASixtyPixelBoxInsideTheSeat) {
  // The box starts 29 to the right of and 14 below the given point, and 189 - 129 and 274 - 214
  // both make 60.
  EXPECT_EQ(blind_date::HeartTargetAt(100, 200), (Rect{129, 214, 189, 274}));
}

// Ticks until the run ends; how many ticks it took.
int RunToTheEnd(HeartRun& run) {
  // Starts at 1 because the last call, the one returning false, ends the loop without being
  // counted in it.
  int ticks = 1;
  while (run.Tick()) ++ticks;
  return ticks;
}

// Steps are whole pixels, the distance divided by 24 and cut towards zero. For 50 pixels that is 2
// a step, so the heart ends at 48. In the last case -50 gives -2 a step, 100 - 48 = 52, and 48
// gives +2, 10 + 48 = 58.
TEST(HeartRunTest, GrowsTenTicksMovesTwentyFourStepsAndRestsAtSizeZero) {
  struct Case {
    Rect start, target;
    int end_x, end_y;
  };
  for (const Case c : {Case{{0, 0, 60, 60}, {120, 0, 180, 60}, 120, 0},     // 5 px a step
                       Case{{0, 0, 60, 60}, {50, 0, 110, 60}, 48, 0},       // 2 px a step, 2 short
                       Case{{100, 10, 160, 70}, {50, 58, 110, 118}, 52, 58}}) {  // -2 and +2 a step
    HeartRun run;
    run.Start(c.start, c.target);
    for (int i = 0; i < 10; ++i) {
      // Checked before each tick: while the heart grows, it must not leave its start.
      EXPECT_EQ(run.x(), c.start.left);
      ASSERT_TRUE(run.Tick());
    }
    EXPECT_GT(run.scale(), 1.0f) << "just above 1 after ten ticks";
    for (int i = 0; i < HeartRun::kMoves; ++i) ASSERT_TRUE(run.Tick());
    EXPECT_EQ(run.x(), c.end_x);
    EXPECT_EQ(run.y(), c.end_y);
    // After ten growing and 24 moving ticks, one more ends the run: it returns false and resets
    // size and moves but not the position.
    EXPECT_FALSE(run.Tick()) << "the stopping tick";
    EXPECT_EQ(run.scale(), 0.0f);
    EXPECT_EQ(run.moves(), 0);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.x(), c.end_x) << "left where it ended, at size 0";
  }
}

TEST(HeartRunTest, ANewHeartDuringARunStartsItOver) {
  HeartRun run;
  run.Start({0, 0, 60, 60}, {240, 0, 300, 60});
  // Ten of the 15 ticks go into growing, which leaves the five moves asserted next.
  for (int i = 0; i < 15; ++i) run.Tick();
  ASSERT_EQ(run.moves(), 5);
  // The new run is vertical while the old one was horizontal, so any leftover step or position
  // would show.
  run.Start({0, 100, 60, 160}, {0, 340, 60, 400});
  EXPECT_EQ(run.moves(), 0);
  EXPECT_EQ(run.scale(), 0.0f);
  EXPECT_EQ(run.y(), 100);
  // 10 + 24 + 1 = 35 ticks, nothing saved or lost from the interrupted run. The distance of 240
  // divides evenly into steps of 10, so it ends exactly at 340.
  EXPECT_EQ(RunToTheEnd(run), 10 + HeartRun::kMoves + 1) << "a whole run of its own";
  EXPECT_EQ(run.y(), 340);
}

}  // namespace blind_date_round_test
