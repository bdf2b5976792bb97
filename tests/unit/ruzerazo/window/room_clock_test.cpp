// The room window's monotonic clock: the time spent in the room from the timers' start, whole
// seconds, and the chat's one text per clock second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ruzerazo/window/message_lists_state.h"
#include "ruzerazo/window/room_clock.h"

namespace room_clock_test {

using namespace std::chrono_literals;

// A monotonic clock the test moves by hand.
struct ManualClock {
  RoomClock::TimePoint now{std::chrono::hours(1000)};
  RoomClock Make() {
    return RoomClock([this] { return now; });
  }
};

TEST(RoomClockTest, TheTimeSpentCountsFromTheStartInWholeSecondsOfTheMonotonicClock) {
  ManualClock manual;
  RoomClock clock = manual.Make();
  EXPECT_EQ(clock.ElapsedSeconds(), 0) << "nothing before the timers start";
  manual.now += 500ms;  // the start falls inside a second
  clock.Start();
  struct Case {
    std::chrono::milliseconds after;
    int64_t seconds;
    const wchar_t* label;
  };
  const Case cases[] = {
      {999ms, 0, L"开启时长：00小时00分钟"},
      {1000ms, 1, L"开启时长：00小时00分钟"},
      {59'999ms, 59, L"开启时长：00小时00分钟"},
      {std::chrono::minutes(65), 3900, L"开启时长：01小时05分钟"},
      {std::chrono::hours(100), 360000, L"开启时长：100小时00分钟"},
  };
  const RoomClock::TimePoint start = manual.now;
  for (const Case& c : cases) {
    manual.now = start + c.after;
    EXPECT_EQ(clock.ElapsedSeconds(), c.seconds) << c.after.count();
    EXPECT_EQ(message_lists::ElapsedText(clock.ElapsedSeconds()), c.label) << c.after.count();
  }
  // A new start counts afresh.
  clock.Start();
  EXPECT_EQ(clock.ElapsedSeconds(), 0);
  manual.now += 8s;
  EXPECT_EQ(clock.ElapsedSeconds(), 8);
  EXPECT_EQ(clock.NowSeconds(), std::chrono::duration_cast<std::chrono::seconds>(manual.now.time_since_epoch()).count());
}

TEST(RoomClockTest, TheSteadyClockIsTheDefault) {
  const RoomClock clock;
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count();
  const int64_t now = clock.NowSeconds();
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(ChatSendLimitTest, OneTextPerClockSecondTheNextSecondGoesAgain) {
  struct Step {
    int64_t second;
    bool goes;
  };
  // Twice in one second: the second is refused. The next second goes, however little time
  // passed since the first.
  const Step steps[] = {{100, true}, {100, false}, {101, true}, {101, false}, {101, false},
                        {102, true}, {103, true},  {200, true}};
  ChatSendLimit limit;
  for (const Step& s : steps) EXPECT_EQ(limit.TryTake(s.second), s.goes) << s.second;
  // The first text ever goes at any second, 0 included.
  ChatSendLimit fresh;
  EXPECT_TRUE(fresh.TryTake(0));
  EXPECT_FALSE(fresh.TryTake(0));
}

}  // namespace room_clock_test
