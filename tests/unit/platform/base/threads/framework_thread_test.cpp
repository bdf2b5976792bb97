/*
 * Exercises threads that own a message loop and are reached by a numeric id through ThreadManager.
 * A thread takes its id in Init(), on itself, and posts to that id then run on its loop until it
 * unregisters or stops. The tests follow that life from start to stop: posting, delays and
 * repeats, id clashes, a loop that quits at once, and owners destroyed elsewhere. Tasks run on
 * other threads, so results come back through atomics that the test polls with WaitUntil.
 */
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/framework_thread.h"
#include "wait_until.h"

namespace nbase {
namespace {

using talvo_test::WaitUntil;

// Registration belongs in Init() and Cleanup() because both run on the worker, and RegisterThread
// and UnregisterThread act on the calling thread.
class RegisteredThread : public FrameworkThread {
 public:
  RegisteredThread(const char* name, int id) : FrameworkThread(name), id_(id) {}
  // Stops the thread while the object is still a RegisteredThread; from the base destructor a
  // virtual call would no longer reach this Cleanup().
  ~RegisteredThread() override { Stop(); }
  std::thread::id os_thread_id;

 protected:
  void Init() override {
    os_thread_id = std::this_thread::get_id();
    ThreadManager::RegisterThread(id_);
  }
  void Cleanup() override { ThreadManager::UnregisterThread(); }

 private:
  const int id_;
};

TEST(FrameworkThreadTest, StartReturnsWithTheThreadRegisteredAndPostsRunThere) {
  RegisteredThread worker("worker", 7);
  ASSERT_TRUE(worker.Start());
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_TRUE(ThreadManager::IsThreadRegistered(7));

  std::atomic<bool> ran_on_worker{false};
  ASSERT_TRUE(ThreadManager::PostTask(7, [&] {
    ran_on_worker = std::this_thread::get_id() == worker.os_thread_id &&
                    ThreadManager::QueryThreadId() == 7;
  }));
  EXPECT_TRUE(WaitUntil([&] { return ran_on_worker.load(); }));

  std::atomic<bool> named{false};
  ThreadManager::PostTask(7, [&] {
    // Linux limits a thread name to 16 bytes with its terminator.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    named = std::string(name) == "worker";
  });
  EXPECT_TRUE(WaitUntil([&] { return named.load(); }));

  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_FALSE(ThreadManager::IsThreadRegistered(7));
}

// A loop that ends at once (its thread quits it while starting up) must not leave Start()
// waiting for a loop that is already gone.
TEST(FrameworkThreadTest, StartReturnsWhenTheLoopEndsAtOnce) {
  // Init() runs before the loop does, so the quit is already pending when the loop begins.
  struct QuitsAtOnce : FrameworkThread {
    QuitsAtOnce() : FrameworkThread("quits") {}
    ~QuitsAtOnce() override { Stop(); }
    void Init() override { MessageLoop::current()->Quit(); }
  };
  std::atomic<int> started{0};
  // Start() is called on a helper thread so that a hang shows up as a timeout here instead of
  // blocking the whole test run. Many rounds give an unlucky timing between start and end the
  // chance to occur.
  std::thread starter([&] {
    for (int i = 0; i < 300; ++i) {
      QuitsAtOnce thread;
      if (thread.Start()) ++started;
      thread.Stop();
      EXPECT_FALSE(thread.IsRunning());
    }
  });
  const bool finished = WaitUntil([&] { return started == 300; }, std::chrono::seconds(30));
  if (!finished) {
    starter.detach();  // stuck in Start(): nothing can end it
    FAIL() << "Start() did not return; " << started << " of 300 threads started";
  }
  starter.join();
}

TEST(FrameworkThreadTest, PostToUnregisteredIdDropsAndDestroysTheClosure) {
  // The closures hold copies of `witness`. Once the local one is reset, the weak pointer expires
  // only if both refused closures have been destroyed as well.
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> alive = witness;
  EXPECT_FALSE(ThreadManager::PostTask(42, [witness] { ++*witness; }));
  EXPECT_FALSE(ThreadManager::PostDelayedTask(42, [witness] { ++*witness; }, 10));
  witness.reset();
  EXPECT_TRUE(alive.expired());
}

TEST(FrameworkThreadTest, PostsAfterStopAreDropped) {
  RegisteredThread worker("worker", 8);
  ASSERT_TRUE(worker.Start());
  worker.Stop();
  EXPECT_FALSE(ThreadManager::PostTask(8, [] { FAIL() << "ran after stop"; }));
}

TEST(FrameworkThreadTest, DelayedAndRepeatedPostsByIdRunOnTheThread) {
  RegisteredThread worker("worker", 9);
  ASSERT_TRUE(worker.Start());
  std::atomic<int> repeats{0};
  std::atomic<bool> delayed{false};
  ThreadManager::PostDelayedTask(9, [&] { delayed = true; }, 2000);
  ThreadManager::PostRepeatedTask(9, [&] { ++repeats; }, 500, 4);
  EXPECT_TRUE(WaitUntil([&] { return delayed && repeats == 4; }));
  worker.Stop();
  // Read again after Stop(), so that a fifth run in the meantime would show.
  EXPECT_EQ(repeats, 4);
}

TEST(FrameworkThreadTest, RegisteringATakenIdFails) {
  RegisteredThread first("first", 11);
  ASSERT_TRUE(first.Start());
  // -1 means no answer yet; the task writes 1 or 0. The call has to be made on the worker, as it
  // registers whichever thread runs it.
  std::atomic<int> result{-1};
  RegisteredThread other("other", 12);
  ASSERT_TRUE(other.Start());
  ThreadManager::PostTask(12, [&] { result = ThreadManager::RegisterThread(11) ? 1 : 0; });
  EXPECT_TRUE(WaitUntil([&] { return result != -1; }));
  EXPECT_EQ(result, 0);

  // Registering under a free id moves the thread there: the old id no longer reaches it.
  result = -1;
  ThreadManager::PostTask(12, [&] { result = ThreadManager::RegisterThread(17) ? 1 : 0; });
  EXPECT_TRUE(WaitUntil([&] { return result != -1; }));
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(ThreadManager::IsThreadRegistered(12));
  // Cleanup() passes no id, so unregistering must release 17, the id the thread holds now, and not
  // the 12 it started with.
  other.Stop();
  EXPECT_FALSE(ThreadManager::IsThreadRegistered(17));
}

TEST(FrameworkThreadTest, RunOnCurrentThreadRunsInitLoopAndCleanupHere) {
  struct Main : FrameworkThread {
    Main() : FrameworkThread("main") {}
    bool cleaned = false;
    // Registers first, since a post to an unknown id is dropped. The quit then waits in the queue
    // and ends the loop as soon as it runs.
    void Init() override {
      ThreadManager::RegisterThread(13);
      ThreadManager::PostTask(13, [] { MessageLoop::current()->Quit(); });
    }
    void Cleanup() override {
      ThreadManager::UnregisterThread();
      cleaned = true;
    }
  } main;
  // Returns after the loop has quit and Cleanup() has run on this same thread, so a plain bool is
  // enough for `cleaned`.
  main.RunOnCurrentThreadWithLoop(MessageLoop::Type::kUI);
  EXPECT_TRUE(main.cleaned);
  EXPECT_FALSE(ThreadManager::IsThreadRegistered(13));
}

TEST(FrameworkThreadTest, ThreadThatDoesNotUnregisterIsUnregisteredWhenItEnds) {
  // Has no Cleanup(), so the id can be released only by the thread machinery itself.
  struct Forgetful : FrameworkThread {
    Forgetful() : FrameworkThread("forgetful") {}
    ~Forgetful() override { Stop(); }
    void Init() override { ThreadManager::RegisterThread(14); }
  } worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(ThreadManager::IsThreadRegistered(14));
  worker.Stop();
  // Its loop is gone: a post must be dropped, not queued on freed memory.
  EXPECT_FALSE(ThreadManager::IsThreadRegistered(14));
  EXPECT_FALSE(ThreadManager::PostTask(14, [] { FAIL() << "ran on a stopped thread"; }));
}

// The endless repeat of a weakly bound task ends when its owner dies on another thread, and a
// run already under way finishes before the owner is destroyed.
TEST(FrameworkThreadTest, EndlessWeakRepeatStopsWhenItsOwnerDiesElsewhere) {
  RegisteredThread worker("worker", 15);
  ASSERT_TRUE(worker.Start());
  struct Ticker : SupportWeakCallback {
    // The order matters: cancelling waits for a run under way, and only then is `alive` cleared.
    // The other way round, a run still in progress could see a dead owner.
    ~Ticker() override {
      CancelWeakCallbacks();
      alive = false;
    }
    std::atomic<bool> alive{true};
  };
  auto ticker = std::make_unique<Ticker>();
  std::atomic<int> ticks{0};
  std::atomic<bool> ran_dead{false};
  // The raw pointer `t` may be used inside because the weak wrapper skips the call once the owner
  // has cancelled.
  ASSERT_TRUE(ThreadManager::PostRepeatedTask(15, ticker->ToWeakCallback([&, t = ticker.get()] {
    if (!t->alive) ran_dead = true;
    ++ticks;
  }), 200, -1));
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  ticker.reset();
  // No run can be in progress after reset() returns, so this count is final.
  const int at_death = ticks;
  // A marker posted after the death runs after the series has had its chance to go on.
  std::atomic<bool> marker{false};
  ThreadManager::PostDelayedTask(15, [&] { marker = true; }, 5000);
  ASSERT_TRUE(WaitUntil([&] { return marker.load(); }));
  EXPECT_EQ(ticks, at_death);  // a run under way had finished before the owner went
  EXPECT_FALSE(ran_dead);
}

TEST(FrameworkThreadTest, CountedRepeatsAndPostsAfterStopAreDropped) {
  RegisteredThread worker("worker", 16);
  ASSERT_TRUE(worker.Start());
  std::atomic<int> runs{0};
  ASSERT_TRUE(ThreadManager::PostRepeatedTask(16, [&] { ++runs; }, 100, 0));  // no run at all
  // The interval is so long that no run comes due before Stop(), which drops the waiting series.
  ASSERT_TRUE(ThreadManager::PostRepeatedTask(16, [&] { ++runs; }, 60'000'000, -1));
  worker.Stop();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(ThreadManager::PostRepeatedTask(16, [&] { ++runs; }, 100, 3));
}

}  // namespace
}  // namespace nbase
