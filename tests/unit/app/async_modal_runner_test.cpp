#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/async_modal_runner.h"
#include "app/threads.h"

namespace {

// Stands in for the UI thread, which removes runners whose threads have ended.
class FakeUIThread : public nbase::FrameworkThread {
 public:
  FakeUIThread() : nbase::FrameworkThread("FakeUI") {}
  ~FakeUIThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(kThreadUI); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

template <typename Condition>
bool WaitFor(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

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
  ASSERT_TRUE(WaitFor([&] { return started == 3; }));
  EXPECT_EQ(manager->RunnerCount(), 3u);
  manager->CancelAll();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

TEST(AsyncModalRunnerTest, EndedRunnerIsRemovedOnTheUIThread) {
  FakeUIThread ui;
  ASSERT_TRUE(ui.Start());
  auto* manager = AsyncModalRunnerManager::GetInstance();
  ASSERT_TRUE(manager->DoModal([](AsyncModalRunner&) {}));
  EXPECT_TRUE(WaitFor([&] { return manager->RunnerCount() == 0; }));
  manager->CancelAll();
}

TEST(AsyncModalRunnerTest, RunnerThatEndedWithoutUIThreadIsJoinedByCancelAll) {
  auto* manager = AsyncModalRunnerManager::GetInstance();
  std::atomic<bool> done{false};
  ASSERT_TRUE(manager->DoModal([&](AsyncModalRunner&) { done = true; }));
  ASSERT_TRUE(WaitFor([&] { return done.load(); }));
  // No UI thread: the removal post is dropped, the runner waits in the list.
  manager->CancelAll();
  EXPECT_EQ(manager->RunnerCount(), 0u);
}

}  // namespace
