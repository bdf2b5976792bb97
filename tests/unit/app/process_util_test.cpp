#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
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
  ScopedTempDir data;
  ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().c_str());
  ScopedEnv data_env("XDG_DATA_HOME", data.path().c_str());
  ScopedEnv no_mark(nos::kRelaunchEnvVar, nullptr);
  std::string lock_path =
      DataFolderLockPath(nbase::FilePathApartFileName(nos::GetExecutablePath()));
  EXPECT_EQ(lock_path, data.path() + "ZiDedaVevu/" +
                           nbase::FilePathApartFileName(nos::GetExecutablePath()) + ".lock");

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

// The lock is the data folder's: a copy with another runtime folder (or none) is turned away,
// a copy with another data folder is not.
TEST(InstanceLockTest, TheLockBelongsToTheDataFolderNotTheRuntimeFolder) {
  ScopedTempDir data;
  ScopedTempDir other_data;
  ScopedTempDir runtime;
  ScopedTempDir other_runtime;
  ScopedEnv no_mark(nos::kRelaunchEnvVar, nullptr);
  const std::string name = nbase::FilePathApartFileName(nos::GetExecutablePath());
  nos::LockFile running;  // the copy that runs, with its own runtime folder
  {
    ScopedEnv data_env("XDG_DATA_HOME", data.path().c_str());
    ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().c_str());
    ASSERT_TRUE(running.Acquire(DataFolderLockPath(name)));
  }
  for (const char* second_runtime : {other_runtime.path().c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(second_runtime ? second_runtime : "no runtime folder");
    ScopedEnv data_env("XDG_DATA_HOME", data.path().c_str());
    ScopedEnv runtime_env("XDG_RUNTIME_DIR", second_runtime);
    EXPECT_TRUE(IsAnotherInstanceRunning());
  }
  ScopedEnv data_env("XDG_DATA_HOME", other_data.path().c_str());
  ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().c_str());
  EXPECT_FALSE(IsAnotherInstanceRunning());
}

TEST(InstanceLockTest, UnusableLockFolderDoesNotStopTheProgram) {
  ScopedTempDir dir;
  // A file where the data folder should be.
  std::ofstream(dir.path() + "ZiDedaVevu") << "x";
  ScopedEnv data_env("XDG_DATA_HOME", dir.path().c_str());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(IsAnotherInstanceRunning());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot use lock file"), std::string::npos);
  EXPECT_FALSE(HoldNamedLock("x"));
}

TEST(InstanceLockTest, NamedLocksAreHeldUntilExit) {
  ScopedTempDir data;
  ScopedEnv data_env("XDG_DATA_HOME", data.path().c_str());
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

// Only a path the user could mean as another program: nothing else is ended or started.
TEST(ProcessUtilTest, APlayerPathMustBeAnotherProgramsAbsoluteExecutable) {
  ScopedTempDir dir;
  const std::string player = dir.path() + "a player";  // a blank in its name
  std::filesystem::copy_file("/bin/sleep", player);
  const std::string plain = dir.path() + "plain";
  std::ofstream(plain) << "x";
  const std::wstring self = nbase::UTF8ToWide(std::filesystem::read_symlink("/proc/self/exe").string());
  std::wstring surrogate = nbase::UTF8ToWide(player);
  surrogate.push_back(static_cast<wchar_t>(0xD800));
  const struct {
    std::wstring path;
    bool startable;
  } cases[] = {
      {nbase::UTF8ToWide(player), true},
      {L"", false},
      {L"sleep", false},
      {L"bin/sleep", false},
      {nbase::UTF8ToWide(dir.path()), false},
      {nbase::UTF8ToWide(plain), false},
      {nbase::UTF8ToWide(dir.path() + "missing"), false},
      {self, false},
      {L"/" + std::wstring(5000, L'a'), false},
      {surrogate, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsStartablePlayerPath(c.path), c.startable) << nbase::WideToUTF8(c.path);
    if (!c.startable) EXPECT_FALSE(KillProcessesByPath(c.path)) << nbase::WideToUTF8(c.path);
  }
}

// A path with blanks is one program, its sole argument, never split into words.
TEST(ProcessUtilTest, StartProgramKeepsAPathWithBlanksWhole) {
  ScopedTempDir dir;
  const std::string program = dir.path() + "my player";
  std::filesystem::copy_file("/bin/sleep", program);
  ASSERT_FALSE(StartProcess(nbase::UTF8ToWide(program))) << "a command line splits it";
  // sleep without an argument ends at once with an error: started is all it shows.
  EXPECT_TRUE(StartProgram(nbase::UTF8ToWide(program)));
  EXPECT_FALSE(StartProgram(L""));
}

}  // namespace
