#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/path_util.h"
#include "platform/os/folders.h"
#include "platform/os/lock_file.h"
#include "platform/os/process.h"
#include "scoped_temp_dir.h"
#include "scoped_env.h"
#include "wait_until.h"

namespace {

using std::chrono::milliseconds;

TEST(FoldersTest, ProgramFolderIsTheExecutablesFolder) {
  std::string exe = nos::GetExecutablePath();
  ASSERT_TRUE(nbase::FilePathIsExist(exe, false));
  EXPECT_EQ(nos::GetProgramDir() + nbase::FilePathApartFileName(exe), exe);
  EXPECT_EQ(nos::GetProgramDir().back(), '/');
}

TEST(FoldersTest, DataAndRuntimeFoldersFollowTheEnvironment) {
  {
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/77/");
    EXPECT_EQ(nos::GetLocalAppDataDir(), "/srv/data/");
    EXPECT_EQ(nos::GetRuntimeDir(), "/run/user/77/");
  }
  {
    // Relative values are not trusted: the defaults apply.
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv temp("TMPDIR", nullptr);
    EXPECT_EQ(nos::GetLocalAppDataDir(), "/home/someone/.local/share/");
    std::string fallback = "/tmp/talvo-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(nos::GetRuntimeDir(), fallback);
    EXPECT_TRUE(nbase::FilePathIsExist(fallback, true));
  }
}

TEST(FoldersTest, RuntimeFolderThatOthersCanWriteIsNotUsed) {
  ScopedTempDir temp, home;
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv temp_env("TMPDIR", temp.path().c_str());
  ScopedEnv home_env("HOME", home.path().c_str());
  const std::string shared = temp.path() + "talvo-" + std::to_string(getuid());
  EXPECT_EQ(nos::GetRuntimeDir(), shared + "/");

  // Someone made the entry open to everybody: the user's own folder is used instead.
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  const std::string own = home.path() + ".cache/talvo-runtime/";
  EXPECT_EQ(nos::GetRuntimeDir(), own);
  EXPECT_TRUE(nbase::FilePathIsExist(own, true));
}

class LockFileTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  std::string path() const { return dir_.path() + "app.lock"; }
};

TEST_F(LockFileTest, SecondHolderIsTurnedAwayUntilRelease) {
  nos::LockFile first;
  nos::LockFile second;
  ASSERT_TRUE(first.Acquire(path()));
  EXPECT_TRUE(first.Acquire(path()));  // held already
  EXPECT_FALSE(second.Acquire(path()));
  first.Release();
  EXPECT_TRUE(second.Acquire(path()));
}

TEST_F(LockFileTest, BusyAndUnusableAreTold) {
  nos::LockFile holder;
  ASSERT_EQ(holder.TryAcquire(path()), nos::LockStatus::kAcquired);
  nos::LockFile other;
  EXPECT_EQ(other.TryAcquire(path()), nos::LockStatus::kBusy);
  EXPECT_EQ(other.TryAcquire(dir_.path() + "missing/app.lock"), nos::LockStatus::kError);
  EXPECT_FALSE(other.IsHeld());
}

TEST_F(LockFileTest, BoundedWaitSucceedsWhenHolderLetsGoAndFailsOtherwise) {
  nos::LockFile holder;
  ASSERT_TRUE(holder.Acquire(path()));
  nos::LockFile waiter;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waiter.Acquire(path(), milliseconds(100)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));

  // The holder lets go while the waiter is on its way in or already waiting; either way the
  // waiter gets the lock well inside its bound.
  std::atomic<bool> waiting{false};
  std::thread releaser([&] {
    ASSERT_TRUE(talvo_test::WaitUntil([&] { return waiting.load(); }));
    holder.Release();
  });
  waiting = true;
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waiter.Acquire(path(), milliseconds(10'000)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5'000));
  releaser.join();
}

// The kernel reports a holder's close before it drops the lock, so a waiter can wake, find the
// lock still held and see no further event. Each hand-over must still be taken at once.
TEST_F(LockFileTest, RepeatedHandOversAreAllTakenWellInsideTheBound) {
  constexpr int kRounds = 400;
  for (int round = 0; round < kRounds; ++round) {
    nos::LockFile holder;
    ASSERT_TRUE(holder.Acquire(path()));
    std::atomic<bool> waiting{false};
    std::thread releaser([&] {
      talvo_test::WaitUntil([&] { return waiting.load(); });
      holder.Release();
    });
    nos::LockFile waiter;
    waiting = true;
    const auto start = std::chrono::steady_clock::now();
    const bool taken = waiter.Acquire(path(), milliseconds(10'000));
    const auto took = std::chrono::steady_clock::now() - start;
    releaser.join();
    ASSERT_TRUE(taken) << "round " << round;
    ASSERT_LT(took, milliseconds(5'000)) << "round " << round << ": the hand-over was missed";
  }
}

// The thread's scheduling state from /proc ('S' while it sleeps in a wait).
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// A lock dropped with no close event after it (here: unlocked while the file stays open) is
// still noticed long before the waiter's bound.
TEST_F(LockFileTest, LockDroppedWithoutACloseEventIsStillTaken) {
  const int fd = ::open(path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::atomic<pid_t> waiter_tid{0};
  bool taken = false;
  auto took = std::chrono::steady_clock::duration::zero();
  std::thread waiter([&] {
    waiter_tid = static_cast<pid_t>(::gettid());
    nos::LockFile lock;
    const auto start = std::chrono::steady_clock::now();
    taken = lock.Acquire(path(), milliseconds(10'000));
    took = std::chrono::steady_clock::now() - start;
  });
  // Unlock once the waiter sleeps in its wait, so it has already found the lock held.
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return waiter_tid != 0 && ThreadState(waiter_tid) == 'S'; }));
  ASSERT_EQ(::flock(fd, LOCK_UN), 0);
  waiter.join();
  ::close(fd);
  EXPECT_TRUE(taken);
  EXPECT_LT(took, milliseconds(5'000));
}

TEST_F(LockFileTest, StartedProgramsDoNotInheritTheLock) {
  nos::LockFile holder;
  ASSERT_TRUE(holder.Acquire(path()));
  pid_t pid = 0;
  ASSERT_TRUE(nos::StartProcess({"sleep", "30"}, &pid));
  holder.Release();
  nos::LockFile again;
  EXPECT_TRUE(again.Acquire(path()));
  kill(pid, SIGKILL);
}

TEST(LockFileNameTest, NamesLiveInTheRuntimeFolder) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/5");
  EXPECT_EQ(nos::LockFilePathForName("talvo"), "/run/user/5/talvo.lock");
  EXPECT_EQ(nos::LockFilePathForName("a/b"), "/run/user/5/a_b.lock");
}

TEST(LockFileNameTest, NamesInAFolder) {
  EXPECT_EQ(nos::LockFilePathInFolder("/d/ZiDedaVevu/", "talvo"), "/d/ZiDedaVevu/talvo.lock");
  EXPECT_EQ(nos::LockFilePathInFolder("/d/", "a/b"), "/d/a_b.lock");
  EXPECT_EQ(nos::LockFilePathInFolder("", "talvo"), "");
}

TEST(RelaunchMarkTest, IsTakenOnce) {
  ScopedEnv mark(nos::kRelaunchEnvVar, "1");
  EXPECT_TRUE(nos::TakeRelaunchMark());
  EXPECT_FALSE(nos::TakeRelaunchMark());
}

}  // namespace
