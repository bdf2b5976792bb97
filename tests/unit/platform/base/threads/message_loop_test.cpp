#include <atomic>
#include <cstdint>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/message_loop.h"

namespace nbase {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(MessageLoopTest, RunsTasksInPostOrderAndDelayedTasksByDueTime) {
  MessageLoop loop;
  std::vector<int> order;
  // The immediate tasks go first so that a stall between posts cannot make a delayed one
  // due before them; the later delayed task is posted first, with a wide margin.
  loop.PostTask([&] { order.push_back(1); });
  loop.PostTask([&] { order.push_back(2); });
  loop.PostDelayedTask([&] { order.push_back(4); loop.Quit(); }, milliseconds(200));
  loop.PostDelayedTask([&] { order.push_back(3); }, milliseconds(5));
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MessageLoopTest, ZeroDelayKeepsPostOrder) {
  MessageLoop loop;
  std::vector<int> order;
  loop.PostTask([&] { order.push_back(1); });
  loop.PostDelayedTask([&] { order.push_back(2); }, microseconds(0));
  loop.PostDelayedTask([&] { order.push_back(3); }, microseconds(-5));
  loop.PostTask([&] {
    order.push_back(4);
    loop.Quit();
  });
  loop.Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// A task that posts itself again and again keeps the loop busy, but a delayed task still runs
// once it is due, and so does a task posted from another thread.
TEST(MessageLoopTest, SelfPostingTaskStarvesNeitherDelayedNorOtherTasks) {
  MessageLoop loop;
  std::atomic<bool> delayed_ran{false}, other_ran{false};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::function<void()> spin = [&] {
    if ((delayed_ran && other_ran) || std::chrono::steady_clock::now() > give_up) {
      loop.Quit();
      return;
    }
    loop.PostTask(spin);
  };
  loop.PostTask(spin);
  loop.PostDelayedTask([&] { delayed_ran = true; }, milliseconds(5));
  std::thread other([&] { loop.PostTask([&] { other_ran = true; }); });
  loop.Run();  // ends when both have run (or, starved, after the bound)
  other.join();
  EXPECT_TRUE(delayed_ran);
  EXPECT_TRUE(other_ran);
}

TEST(MessageLoopTest, DelayedTaskWaitsAtLeastItsDelay) {
  MessageLoop loop;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point ran;
  loop.PostDelayedTask([&] { ran = std::chrono::steady_clock::now(); loop.Quit(); },
                       microseconds(30000));
  loop.Run();
  EXPECT_GE(ran - start, milliseconds(30));
}

TEST(MessageLoopTest, QuitDropsTasksStillQueued) {
  std::atomic<int> ran{0};
  {
    MessageLoop loop;
    loop.PostTask([&] { loop.Quit(); });
    loop.PostTask([&] { ++ran; });
    loop.Run();
  }
  EXPECT_EQ(ran, 0);
}

TEST(MessageLoopTest, QuitTwiceDoesNotEndTheNextRun) {
  MessageLoop loop;
  loop.PostTask([&] {
    loop.Quit();
    loop.Quit();
  });
  loop.Run();
  bool second_run_ran_its_task = false;
  loop.PostTask([&] {
    second_run_ran_its_task = true;
    loop.Quit();
  });
  loop.Run();
  EXPECT_TRUE(second_run_ran_its_task);
}

TEST(MessageLoopTest, QuitBeforeRunEndsThatRunAtOnce) {
  MessageLoop loop;
  loop.Quit();
  loop.Run();  // must return
  SUCCEED();
}

TEST(MessageLoopTest, RepeatedTaskRunsItsCountThenStops) {
  MessageLoop loop;
  int runs = 0;
  // The quit is posted by the last run, due well after a fourth run would be; tasks run by due
  // time, so a stray fourth run would come first however slow the machine is.
  loop.PostRepeatedTask([&] {
    if (++runs == 3) loop.PostDelayedTask([&] { loop.Quit(); }, milliseconds(5));
  }, microseconds(100), 3);
  loop.Run();
  EXPECT_EQ(runs, 3);
}

TEST(MessageLoopTest, EndlessRepeatStopsWhenItsFlagIsCancelled) {
  MessageLoop loop;
  WeakCallbackFlag flag;
  int runs = 0;
  auto tick = flag.ToWeakCallback([&] {
    if (++runs < 5) return;
    flag.Cancel();
    loop.PostDelayedTask([&] { loop.Quit(); }, milliseconds(5));
  });
  loop.PostRepeatedTask(tick, microseconds(100), -1, [tick] { return tick.Expired(); });
  loop.Run();
  EXPECT_EQ(runs, 5);
}

TEST(MessageLoopTest, DelayAtTheEndOfTheRangeNeverComesDue) {
  MessageLoop loop;
  bool far_ran = false;
  loop.PostDelayedTask([&] { far_ran = true; }, microseconds::max());
  loop.PostDelayedTask([&] { far_ran = true; }, microseconds(INT64_MAX - 1));
  loop.PostDelayedTask([&] { loop.Quit(); }, milliseconds(5));
  loop.Run();
  EXPECT_FALSE(far_ran);
}

TEST(MessageLoopTest, PostsFromOtherThreadsWakeTheLoop) {
  MessageLoop loop;
  std::atomic<int> ran{0};
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        loop.PostTask([&] {
          if (++ran == kThreads * kPerThread) loop.Quit();
        });
      }
    });
  }
  loop.Run();
  for (auto& t : posters) t.join();
  EXPECT_EQ(ran, kThreads * kPerThread);
}

TEST(MessageLoopTest, CurrentIsTheLoopMadeOnThisThread) {
  EXPECT_EQ(MessageLoop::current(), nullptr);
  {
    MessageLoop loop;
    EXPECT_EQ(MessageLoop::current(), &loop);
  }
  EXPECT_EQ(MessageLoop::current(), nullptr);
}

}  // namespace
}  // namespace nbase
