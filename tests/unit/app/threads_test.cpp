/*
 * Checks how the program's thread helpers deliver tasks: a repeat posted without a thread id stays
 * on the posting thread, and posts to a thread that is not running are refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "app/threads.h"
#include "registered_test_thread.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

TEST(ProgramThreadsTest, RepeatWithoutAnIdRunsOnTheCallingThread) {
  RegisteredTestThread misc(kThreadGlobalMisc);
  ASSERT_TRUE(misc.Start());
  nbase::WeakCallbackFlag flag;
  std::atomic<int> runs{0};
  std::atomic<int> elsewhere{0};
  std::atomic<bool> posted{false};
  ASSERT_TRUE(PostTask(kThreadGlobalMisc, [&] {
    const std::thread::id misc_thread = std::this_thread::get_id();
    posted = PostRepeatedTask(flag.ToWeakCallback([&, misc_thread] {
      if (std::this_thread::get_id() != misc_thread) ++elsewhere;
      ++runs;
    }), 100, 3);
  }));
  // The repeats come through the misc thread's own queue after the posting closure, so posted is
  // already set when the third run is counted.
  ASSERT_TRUE(WaitUntil([&] { return runs == 3; }));
  EXPECT_TRUE(posted);
  EXPECT_EQ(elsewhere, 0);
  // From a thread without an id there is nowhere to repeat.
  EXPECT_FALSE(PostRepeatedTask(flag.ToWeakCallback([] {}), 100, 3));
}

TEST(ProgramThreadsTest, PostsToAThreadThatIsNotRunningAreDropped) {
  // Each closure holds a copy of witness, so the weak pointer expires only if all three closures
  // have been destroyed.
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> alive = witness;
  EXPECT_FALSE(PostTask(kThreadDatabase, [witness] {}));
  EXPECT_FALSE(PostDelayedTask(kThreadDatabase, [witness] {}, 1000));
  EXPECT_FALSE(PostRepeatedTask(kThreadDatabase, [witness] {}, 1000, -1));
  witness.reset();
  EXPECT_TRUE(alive.expired());  // the closures were destroyed, not kept
}

}  // namespace
