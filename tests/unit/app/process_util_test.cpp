#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app_dirs.h"
#include "app/process_util.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/sdk_loader.h"
#include "platform/os/folders.h"
#include "platform/os/lock_file.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"
#include "scoped_env.h"

namespace {

using talvo_test::WaitUntil;

TEST(InstanceLockTest, SecondCallerSeesAnotherInstanceAndRelaunchWaitsForParent) {
  ScopedTempDir runtime;
  ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().c_str());
  ScopedEnv no_mark(nos::kRelaunchEnvVar, nullptr);
  std::string lock_path =
      nos::LockFilePathForName(nbase::FilePathApartFileName(nos::GetExecutablePath()));

  // A parent that is still exiting holds the lock; the relaunched copy waits for it.
  nos::LockFile parent;
  ASSERT_TRUE(parent.Acquire(lock_path));
  EXPECT_TRUE(IsAnotherInstanceRunning());  // not a relaunch: turned away at once
  std::atomic<bool> relaunched{false};
  std::thread exiting([&] {
    ASSERT_TRUE(WaitUntil([&] { return relaunched.load(); }));
    parent.Release();
  });
  {
    ScopedEnv mark(nos::kRelaunchEnvVar, "1");
    relaunched = true;
    EXPECT_FALSE(IsAnotherInstanceRunning());
  }
  exiting.join();
  // This process now holds the lock for good.
  nos::LockFile other;
  EXPECT_FALSE(other.Acquire(lock_path));
  EXPECT_TRUE(IsAnotherInstanceRunning());
}

TEST(InstanceLockTest, UnusableLockFolderDoesNotStopTheProgram) {
  ScopedTempDir dir;
  ScopedEnv runtime_env("XDG_RUNTIME_DIR", (dir.path() + "missing").c_str());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(IsAnotherInstanceRunning());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot use lock file"), std::string::npos);
  EXPECT_FALSE(HoldNamedLock("x"));
}

TEST(InstanceLockTest, NamedLocksAreHeldUntilExit) {
  ScopedTempDir runtime;
  ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().c_str());
  EXPECT_TRUE(HoldNamedLock("Netease.IM.PC.Instance.acc"));
  EXPECT_FALSE(HoldNamedLock("Netease.IM.PC.Instance.acc"));
  EXPECT_TRUE(HoldNamedLock("Netease.IM.PC.Instance.other"));
}

TEST(AppDirsTest, FoldersEndWithSeparatorAndRefuseUnsafeAccounts) {
  ScopedEnv data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(GetLocalAppDataDir(), L"/data/home/");
  EXPECT_EQ(GetAppDataDir(), L"/data/home/ZiDedaVevu/");
  EXPECT_EQ(GetUserAppDataDir("acc1"), L"/data/home/ZiDedaVevu/acc1/");
  for (const char* bad : {"", ".", "..", "a/b", "../x"}) EXPECT_EQ(GetUserAppDataDir(bad), L"") << bad;
  EXPECT_EQ(GetModuleDir(), nbase::UTF8ToWide(nos::GetProgramDir()));
}

// The crash filter needs the data folder first thing at start-up; the system knows it, and
// asking loads none of the IM SDK (whose HTTP stack weighs megabytes). Run in a fresh process,
// where nothing else has loaded the SDK yet.
TEST(AppDirsTest, DataFoldersAreKnownWithoutLoadingTheSdk) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GetLocalAppDataDir();
        GetAppDataDir();
        GetUserAppDataDir("acc1");
        int loaded = 0;
        for (nim::SdkLibrary library : {nim::SdkLibrary::kNim, nim::SdkLibrary::kNimToolsHttp}) {
          const std::string path = nim::SdkLoader::LibraryPath(library);
          if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) ++loaded;
        }
        std::exit(loaded);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ProcessUtilTest, StartProcessSplitsTheCommandLine) {
  ScopedTempDir dir;
  std::string out = dir.path() + "out file.txt";
  std::wstring command = L"/bin/sh -c \"echo started > \\\"$0\\\"\" \"" + nbase::UTF8ToWide(out) + L"\"";
  ASSERT_TRUE(StartProcess(command));
  EXPECT_TRUE(WaitUntil([&] { return nbase::ReadFileToString(out) == "started\n"; }));
  EXPECT_FALSE(StartProcess(L"talvo-no-such-program"));
  EXPECT_EQ(FindProcessIdByPath(nbase::UTF8ToWide(dir.path() + "nothing")), 0u);
  EXPECT_FALSE(KillProcessesByPath(nbase::UTF8ToWide(dir.path() + "nothing")));
}

}  // namespace
