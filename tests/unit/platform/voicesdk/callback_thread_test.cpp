// The SDKs' callback thread and its fence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/voicesdk/callback_thread.h"
#include "wait_until.h"

namespace voicesdk {
namespace {

using talvo_test::WaitUntil;

TEST(CallbackThreadTest, TasksRunInOrderOnTheThread) {
  auto thread = CallbackThread::Start("test callbacks");
  ASSERT_TRUE(thread);
  std::mutex mutex;
  std::vector<int> order;
  // Starts true and can only be cleared, so a single task on a wrong thread is enough to fail the
  // test.
  std::atomic<bool> on_thread{true};
  for (int i = 0; i < 100; ++i) {
    thread->Post([&, i] {
      if (!thread->OnThread()) on_thread = false;
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return order.size() == 100;
  }));
  // Read without the lock: all 100 tasks have added their number by now, so nobody writes to the
  // list any more.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(on_thread);
  EXPECT_FALSE(thread->OnThread());
}

TEST(CallbackThreadTest, CloseWaitsForTheRunningTaskAndDropsTheRest) {
  auto thread = CallbackThread::Start("test callbacks");
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, release = false;
  std::atomic<bool> finished{false};
  std::atomic<int> later{0};
  thread->Post([&] {
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    finished = true;
  });
  {
    // Without this wait Close could come before the task has started and drop it like the others,
    // and finished would stay false.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started; });
  }
  // Queued behind the running task.
  thread->Post([&] { later++; });
  thread->PostDelayed([&] { later++; }, std::chrono::milliseconds(1));
  // Close from here must wait for the running task: another thread releases it once Close
  // has begun.
  auto releaser = CallbackThread::Start("releaser");
  // Close blocks the test's own thread, so the release has to come from elsewhere. It waits for
  // closed(), which must turn true while Close is still waiting, or neither side would get on.
  releaser->Post([&] {
    WaitUntil([&] { return thread->closed(); });
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  });
  thread->Close();
  EXPECT_TRUE(finished) << "Close returned while a task ran";
  EXPECT_FALSE(thread->Post([&] { later++; }));
  // Destroyed before the count is read, so that neither the queued nor the delayed task can still
  // add to it.
  thread.reset();
  EXPECT_EQ(later, 0);
}

TEST(CallbackThreadTest, ClosingFromItsOwnTaskDoesNotWaitForItself) {
  for (int round = 0; round < 20; ++round) {
    auto thread = CallbackThread::Start("test callbacks");
    std::atomic<bool> done{false};
    // Needed because owned gives the object up inside the task, while Post is still being called
    // on it from here.
    CallbackThread* raw = thread.get();
    // The owner goes away inside its own task: the thread is joined by the reaper.
    std::unique_ptr<CallbackThread> owned = std::move(thread);
    raw->Post([&] {
      // The destructor runs on the very thread it has to end; joining there would wait for itself
      // for ever.
      owned.reset();
      done = true;
    });
    // Also keeps owned and done alive until the task has finished with them.
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  }
}

TEST(CallbackThreadTest, RepeatingTasksStopWhenAskedOrClosed) {
  auto thread = CallbackThread::Start("test callbacks");
  std::atomic<int> runs{0};
  // The return value decides about another run: 1 and 2 are below 3 and go on, the third run
  // returns false and is the last.
  thread->PostRepeating([&] { return ++runs < 3; }, std::chrono::milliseconds(5));
  ASSERT_TRUE(WaitUntil([&] { return runs == 3; }));
  std::atomic<int> forever{0};
  thread->PostRepeating([&] { return ++forever > 0; }, std::chrono::milliseconds(5));
  ASSERT_TRUE(WaitUntil([&] { return forever >= 3; }));
  thread->Close();
  // Read after Close has returned, so a run that was under way is already counted and any later
  // one would show as a difference.
  const int at_close = forever;
  thread.reset();
  EXPECT_EQ(forever, at_close);
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace voicesdk
