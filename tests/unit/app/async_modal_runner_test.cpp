#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "app/async_modal_runner.h"
#include "app/threads.h"
#include "registered_test_thread.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

// A modal loop that keeps busy until it is asked to quit: the task posts itself again. Its
// closures hold `ticks`, so `ticks` is freed only once the loop and its queue are gone.
void Tick(std::shared_ptr<std::atomic<int>> ticks) {
  ++*ticks;
  nbase::MessageLoop::current()->PostDelayedTask([ticks] { Tick(ticks); },
                                                 std::chrono::milliseconds(1));
}

void QuitOwnLoop() { nbase::MessageLoop::current()->Quit(); }

struct ExitRecorder : AsyncModalRunner::Delegate {
  void OnThreadWillExit(AsyncModalRunner*) override { ++exits; }
  std::atomic<int> exits{0};
};

TEST(AsyncModalRunnerTest, CancelAllOnEmptyListReturnsAtOnce) {
  AsyncModalRunnerManager::GetInstance()->CancelAll();
  EXPECT_EQ(AsyncModalRunnerManager::GetInstance()->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, CancelAllQuitsAndWaitsForRunningLoops) {
  auto* manager = AsyncModalRunnerManager::GetInstance();
  auto ticks = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<std::atomic<int>> alive = ticks;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(manager->DoModal([ticks] { Tick(ticks); }));
  ASSERT_TRUE(WaitUntil([&] { return *ticks >= 30; }));  // the loops keep running
  ticks.reset();
  EXPECT_EQ(manager->RunnerCount(), 3u);
  manager->CancelAll();
  EXPECT_TRUE(alive.expired());  // every loop has ended and dropped its queue
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, EndedRunnerIsRemovedOnTheUIThread) {
  RegisteredTestThread ui(kThreadUI);
  ASSERT_TRUE(ui.Start());
  auto* manager = AsyncModalRunnerManager::GetInstance();
  ASSERT_TRUE(manager->DoModal(QuitOwnLoop));
  EXPECT_TRUE(WaitUntil([&] { return manager->RunnerCount() == 0; }));
  manager->CancelAll();
}

TEST(AsyncModalRunnerTest, RunnerThatEndedWithoutUIThreadIsJoinedByCancelAll) {
  auto* manager = AsyncModalRunnerManager::GetInstance();
  std::atomic<bool> done{false};
  ASSERT_TRUE(manager->DoModal([&] {
    done = true;
    QuitOwnLoop();
  }));
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  // No UI thread: the removal post is dropped, the runner waits in the list.
  manager->CancelAll();
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, RunnerReportsItsEndOnceAndIsAskedToQuitOnce) {
  ExitRecorder recorder;
  {
    // A modal loop that ends by itself is not asked to quit afterwards.
    AsyncModalRunner runner(&recorder);
    ASSERT_TRUE(runner.DoModal(QuitOwnLoop));
    ASSERT_TRUE(WaitUntil([&] { return recorder.exits == 1; }));
    runner.Join();
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(runner.IsQuitRequested());
  }
  {
    AsyncModalRunner runner(&recorder);
    auto ticks = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(runner.DoModal([ticks] { Tick(ticks); }));
    EXPECT_FALSE(runner.DoModal([] {}));  // one modal loop per runner at a time
    runner.RequestQuit();
    runner.RequestQuit();
    runner.Join();
    EXPECT_TRUE(runner.IsQuitRequested());
    EXPECT_FALSE(runner.IsRunning());
  }
  EXPECT_EQ(recorder.exits, 2);
}

}  // namespace
