#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/callback.h"
#include "platform/base/framework_thread.h"
#include "wait_until.h"

namespace nbase {
namespace {

using talvo_test::WaitUntil;

struct Owner : SupportWeakCallback {
  int calls = 0;
};

TEST(WeakCallbackTest, RunsWhileTheOwnerLivesAndIsSkippedAfterwards) {
  auto owner = std::make_unique<Owner>();
  int calls = 0;
  auto cb = owner->ToWeakCallback([&calls](int n) { calls += n; });
  cb(2);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(cb.Expired());
  owner.reset();
  EXPECT_TRUE(cb.Expired());
  cb(3);
  EXPECT_EQ(calls, 2);
}

TEST(WeakCallbackTest, FlagCancelStopsOnlyWhatWasBoundBefore) {
  WeakCallbackFlag flag;
  int calls = 0;
  auto before = flag.ToWeakCallback([&] { ++calls; });
  EXPECT_TRUE(flag.HasUsed());
  flag.Cancel();
  EXPECT_FALSE(flag.HasUsed());
  auto after = flag.ToWeakCallback([&] { ++calls; });
  before();
  after();
  EXPECT_EQ(calls, 1);
}

TEST(WeakCallbackTest, OwnerMayDestroyItselfInsideItsOwnCallback) {
  auto* owner = new Owner;  // deletes itself, as a window does in its final message
  bool ran = false;
  auto cb = owner->ToWeakCallback([&, owner] {
    ran = true;
    delete owner;
  });
  cb();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(cb.Expired());
}

// An owner destroyed on one thread while its callback runs on another: the destructor waits
// for the running callback, and later callbacks are skipped.
TEST(WeakCallbackTest, DestructionOnAnotherThreadWaitsForARunningCallback) {
  struct Guarded : SupportWeakCallback {
    ~Guarded() override {
      CancelWeakCallbacks();
      destroyed = true;
    }
    std::atomic<bool> destroyed{false};
  };
  auto owner = std::make_unique<Guarded>();
  std::atomic<bool> inside{false}, release{false}, saw_destroyed{false}, destroying{false};
  std::atomic<int> runs{0};
  auto cb = owner->ToWeakCallback([&, o = owner.get()] {
    ++runs;
    inside = true;
    while (!release) std::this_thread::yield();
    saw_destroyed = o->destroyed.load();
  });
  std::thread runner([&] { cb(); });
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
  std::thread destroyer([&] {
    destroying = true;
    owner.reset();
  });
  ASSERT_TRUE(WaitUntil([&] { return destroying.load(); }));
  release = true;
  runner.join();
  destroyer.join();
  EXPECT_FALSE(saw_destroyed);  // the callback finished before the owner went away
  cb();
  EXPECT_EQ(runs, 1);
}

TEST(WeakCallbackTest, PostedWeakClosureForAGoneOwnerIsSkippedOnTheTargetThread) {
  struct Worker : FrameworkThread {
    Worker() : FrameworkThread("weak-worker") {}
    ~Worker() override { Stop(); }
    void Init() override { ThreadManager::RegisterThread(21); }
    void Cleanup() override { ThreadManager::UnregisterThread(); }
  } worker;
  ASSERT_TRUE(worker.Start());
  std::atomic<int> calls{0};
  std::atomic<bool> gate_open{false}, done{false};
  auto owner = std::make_unique<Owner>();
  // Hold the worker until the owner is gone, then run the weak closure, then a marker.
  ThreadManager::PostTask(21, [&] { while (!gate_open) std::this_thread::yield(); });
  ThreadManager::PostTask(21, owner->ToWeakCallback([&] { ++calls; }));
  ThreadManager::PostTask(21, [&] { done = true; });
  owner.reset();
  gate_open = true;
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace nbase
