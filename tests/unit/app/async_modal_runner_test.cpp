#include <gtest/gtest.h>

#include <atomic>

#include "app/async_modal_runner.h"
#include "registered_test_thread.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

TEST(AsyncModalRunnerTest, CancelAllOnEmptyListReturnsAtOnce) {
  AsyncModalRunnerManager::GetInstance()->CancelAll();
  EXPECT_EQ(AsyncModalRunnerManager::GetInstance()->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, CancelAllQuitsAndWaitsForRunningLoops) {
  auto* manager = AsyncModalRunnerManager::GetInstance();
  std::atomic<int> finished{0};
  std::atomic<int> started{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(manager->DoModal([&](AsyncModalRunner& runner) {
      ++started;
      runner.WaitForQuit();
      ++finished;
    }));
  }
  ASSERT_TRUE(WaitUntil([&] { return started == 3; }));
  EXPECT_EQ(manager->RunnerCount(), 3u);
  manager->CancelAll();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, EndedRunnerIsRemovedOnTheUIThread) {
  RegisteredTestThread ui(kThreadUI);
  ASSERT_TRUE(ui.Start());
  auto* manager = AsyncModalRunnerManager::GetInstance();
  ASSERT_TRUE(manager->DoModal([](AsyncModalRunner&) {}));
  EXPECT_TRUE(WaitUntil([&] { return manager->RunnerCount() == 0; }));
  manager->CancelAll();
}

TEST(AsyncModalRunnerTest, RunnerThatEndedWithoutUIThreadIsJoinedByCancelAll) {
  auto* manager = AsyncModalRunnerManager::GetInstance();
  std::atomic<bool> done{false};
  ASSERT_TRUE(manager->DoModal([&](AsyncModalRunner&) { done = true; }));
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  // No UI thread: the removal post is dropped, the runner waits in the list.
  manager->CancelAll();
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

}  // namespace
