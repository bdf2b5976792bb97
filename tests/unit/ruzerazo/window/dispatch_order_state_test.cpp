// A dispatch order without the window: the start reply, pushes of 300, the 60 s cooldown and the
// order time on a clock the test moves, the count of players reached, one click handled at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ruzerazo/window/dispatch_order_state.h"

namespace dispatch_order_state_test {

using namespace std::chrono_literals;
using Kind = DispatchReply::Kind;

// Drives the reply readers and the order state directly, with no window and no real waiting. A
// state test makes a ManualClock, gets a state from Make that reads the time through a callback,
// and then moves `now` by hand. Moving the clock is only half of a step: the tests call OnTick
// afterwards, and that is what opens the continue button and reports the times and the count. A
// push then runs as PlanContinue followed by Continued or ContinueFailed, and a start or stop is
// claimed by its Begin call before its outcome is reported.
struct ManualClock {
  DispatchOrderState::TimePoint now{std::chrono::hours(5000)};
  DispatchOrderState Make() {
    // The callback holds the clock's address, so the clock must outlive the state and stay where
    // it is; the tests declare the clock first, so it is destroyed last.
    return DispatchOrderState([this] { return now; });
  }
};

TEST(DispatchReplyTest, ReadsTheStartReplyOrSaysWhyNot) {
  struct Case {
    bool ok;
    const char* reply;
    Kind kind;
    const char* msg;
    const char* id;
    int god_num;
  };
  // A failed request wins over a good body, and anything but a JSON object is bad data. Once the
  // code is the text "8000" the reply stays accepted whatever its result holds: god_num may be
  // text or number, falls to 0 when negative or unreadable and saturates at 2147483647, and a
  // numeric id 12 becomes "12".
  const Case cases[] = {
      {false, R"({"code":"8000"})", Kind::kNetwork, "", "", 0},
      {true, "<html>", Kind::kBadData, "", "", 0},
      {true, "[1,2]", Kind::kBadData, "", "", 0},
      {true, R"({"code":"4001","msg":"不是主持人"})", Kind::kRefused, "不是主持人", "", 0},
      {true, R"({"code":8000,"msg":"m"})", Kind::kRefused, "m", "", 0},  // the code is a text
      {true, R"({"code":"8000","result":{"dispatch_id":"d7","god_num":"700"}})", Kind::kAccepted, "", "d7", 700},
      {true, R"({"code":"8000","result":{"dispatch_id":12,"god_num":250}})", Kind::kAccepted, "", "12", 250},
      {true, R"({"code":"8000","result":{"dispatch_id":"d","god_num":"-5"}})", Kind::kAccepted, "", "d", 0},
      {true, R"({"code":"8000","result":{"dispatch_id":"d","god_num":"abc"}})", Kind::kAccepted, "", "d", 0},
      {true, R"({"code":"8000","result":{"dispatch_id":"d","god_num":"99999999999999"}})", Kind::kAccepted, "",
       "d", 2147483647},
      {true, R"({"code":"8000","result":"x"})", Kind::kAccepted, "", "", 0},
  };
  for (const Case& c : cases) {
    const DispatchReply read = ReadDispatchReply(c.ok, c.reply);
    EXPECT_EQ(read.kind, c.kind) << c.reply;
    EXPECT_EQ(read.msg, c.msg) << c.reply;
    EXPECT_EQ(read.dispatch_id, c.id) << c.reply;
    EXPECT_EQ(read.god_num, c.god_num) << c.reply;
  }
}

// Stricter than god_num above: the text "7" is not taken as 7. A valid number also counts for
// nothing when the request failed or the code is not "8000".
TEST(DispatchReplyTest, TheOrderNumberIsAnIntegerOfAnAcceptedReply) {
  EXPECT_EQ(ReadOrderNo(true, R"({"code":"8000","result":{"dispatchNo":7}})"), 7);
  EXPECT_EQ(ReadOrderNo(true, R"({"code":"8000","result":{"dispatchNo":"7"}})"), std::nullopt);
  EXPECT_EQ(ReadOrderNo(true, R"({"code":"8000","result":[]})"), std::nullopt);
  EXPECT_EQ(ReadOrderNo(true, R"({"code":"4000","result":{"dispatchNo":7}})"), std::nullopt);
  EXPECT_EQ(ReadOrderNo(false, R"({"code":"8000","result":{"dispatchNo":7}})"), std::nullopt);
}

TEST(DispatchOrderStateTest, OneClickIsHandledAtATimeUntilCancelledOrTheReplyHandled) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  EXPECT_TRUE(order.BeginStart());
  EXPECT_FALSE(order.BeginStart()) << "a second click while the dialog is open";
  // Ends the claim without an order having run, so the next BeginStart succeeds.
  order.EndStart();  // the dialog was cancelled
  EXPECT_TRUE(order.BeginStart());
  order.Started("d1", 700, 1700000000);
  EXPECT_FALSE(order.start_pending());
  EXPECT_FALSE(order.BeginStart()) << "a running order is stopped, not started again";
  order.Stopped();
  EXPECT_TRUE(order.BeginStart());
  EXPECT_EQ(order.order_id(), "d1") << "kept after the stop: the next start sends it";
}

TEST(DispatchOrderStateTest, OneStopIsUnderWayAtATimeAndAFailedOneMayBeSentAgain) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  EXPECT_FALSE(order.BeginStop()) << "no order runs";
  order.Started("d1", 10, 0);
  EXPECT_TRUE(order.BeginStop());
  EXPECT_FALSE(order.BeginStop()) << "the host seat lost again before the reply";
  // Gives back the stop claim but leaves the order running, which is why BeginStop succeeds again;
  // after Stopped it fails, because no order is left.
  order.StopFailed();
  EXPECT_TRUE(order.running());
  EXPECT_TRUE(order.BeginStop());
  order.Stopped();
  EXPECT_FALSE(order.BeginStop());
  order.Started("d2", 10, 0);
  EXPECT_TRUE(order.BeginStop()) << "a new order is stopped anew";
}

TEST(DispatchOrderStateTest, SevenHundredPlayersArePushedInPagesOfThreeHundred) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  DispatchOrderRequest request;
  // Set to a value other than "1" so that the check after Started shows the page being reset.
  request.page = "0";
  order.SetRequest(request);
  order.Started("d1", 700, 0);
  EXPECT_EQ(order.push_cap(), 300);
  EXPECT_EQ(order.request().page, "1");
  EXPECT_FALSE(order.continue_enabled());

  struct Push {
    int page;
    int remaining;
    int cap_after;
  };
  // `remaining` counts the players not yet reached before this push: 700 - 300 = 400, then 700 -
  // 600 = 100. The cap grows by at most 300 of them, giving 600 and then 700.
  for (const Push& p : {Push{1, 400, 600}, Push{2, 100, 700}}) {
    clock.now += 60s;
    // The button opens on a tick, not by the clock alone, so the tick must come between moving the
    // clock and planning.
    order.OnTick();
    ASSERT_TRUE(order.continue_enabled());
    const auto plan = order.PlanContinue();
    ASSERT_TRUE(plan.send);
    EXPECT_EQ(plan.page, p.page);
    EXPECT_EQ(plan.remaining, p.remaining);
    EXPECT_FALSE(order.continue_enabled()) << "the cooldown starts again";
    order.Continued(plan.page, plan.remaining);
    EXPECT_EQ(order.push_cap(), p.cap_after);
    EXPECT_EQ(order.request().page, std::to_string(p.page + 1));
  }
  EXPECT_FALSE(order.PlanContinue().send) << "已推送给了所有大神";
}

TEST(DispatchOrderStateTest, AtMostThreeHundredReachesEveryoneWithTheFirstPush) {
  // 300 is the edge: the first push covers it exactly and leaves nothing to continue with.
  for (int god_num : {0, 250, 300}) {
    ManualClock clock;
    DispatchOrderState order = clock.Make();
    order.Started("d", god_num, 0);
    EXPECT_EQ(order.push_cap(), god_num);
    EXPECT_FALSE(order.PlanContinue().send) << god_num;
  }
}

TEST(DispatchOrderStateTest, AFailedContinueEnablesTheButtonAtOnceAndKeepsThePage) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  order.Started("d", 700, 0);
  clock.now += 61s;
  order.OnTick();
  const auto plan = order.PlanContinue();
  // Reopens the button without a new 60 s wait; as the page has not advanced, the next plan
  // repeats the failed one.
  order.ContinueFailed();
  EXPECT_TRUE(order.continue_enabled());
  EXPECT_EQ(order.request().page, "1");
  EXPECT_EQ(order.PlanContinue().page, plan.page);
}

TEST(DispatchOrderStateTest, TheCooldownCountsDownFromSixtyOnTheMonotonicClock) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  order.Started("d", 700, 0);
  struct Step {
    std::chrono::milliseconds after_start;
    std::optional<int> left;
    bool enabled_now;
  };
  // The seconds left are rounded up: at 500 ms 59.5 s remain and show as 60, and at 59.999 s one
  // millisecond still shows as 1. The enabling flag marks the change only, so it is true at 60 s
  // and false again at 61 s. The steps share one state and must stay in time order.
  const Step steps[] = {{0ms, 60, false}, {500ms, 60, false}, {18s, 42, false},
                        {59s + 999ms, 1, false}, {60s, std::nullopt, true}, {61s, std::nullopt, false}};
  const auto start = clock.now;
  for (const Step& s : steps) {
    clock.now = start + s.after_start;
    const auto tick = order.OnTick();
    EXPECT_EQ(tick.cooldown_left_s, s.left) << s.after_start.count();
    EXPECT_EQ(tick.continue_enabled_now, s.enabled_now) << s.after_start.count();
  }
}

TEST(DispatchOrderStateTest, TheOrderTimeIsTheMonotonicTimeSinceTheStart) {
  ManualClock clock;
  DispatchOrderState order = clock.Make();
  order.Started("d", 10, 1700000000);
  clock.now += 1h + 2min + 5s;
  auto tick = order.OnTick();
  EXPECT_EQ(tick.h, 1);
  EXPECT_EQ(tick.m, 2);
  EXPECT_EQ(tick.s, 5);
  EXPECT_EQ(order.start_wall_s(), 1700000000) << "发起时间 stays wall time";
}

TEST(DispatchOrderStateTest, TheCountReachedGrowsByAtMostFiveNeverFallsNorPassesTheCap) {
  for (int god_num : {0, 40, 700}) {
    ManualClock clock;
    DispatchOrderState order = clock.Make();
    order.Started("d", god_num, 0);
    int last = 0;
    // 400 ticks of 500 ms make 200 s. At 5 players a tick 300 needs at least 60 ticks, so the loop
    // leaves ample room. No continue is sent, so for 700 players the cap stays at 300.
    for (int i = 0; i < 400; ++i) {
      clock.now += 500ms;
      const int pushed = order.OnTick().pushed;
      EXPECT_GE(pushed, last);
      EXPECT_LE(pushed - last, 5);
      EXPECT_LE(pushed, order.push_cap());
      last = pushed;
    }
    EXPECT_EQ(last, std::min(god_num, 300)) << "200 s reach the first push's cap";
  }
}

}  // namespace dispatch_order_state_test
