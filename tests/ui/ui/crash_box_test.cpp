#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app_dirs.h"
#include "app/shell/main_thread.h"
#include "platform/base/string_util.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui/login/login_form.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

std::string PathWithFirst(const std::string& dir) {
  const char* path = std::getenv("PATH");
  return dir + ":" + (path ? path : "");
}

// A stand-in for the desktop's opener that records what it was asked to open.
class FakeOpener {
 public:
  FakeOpener() {
    const std::string script = dir_.path() + "xdg-open";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > " << dir_.path() << "opened.tmp && mv "
                          << dir_.path() << "opened.tmp " << dir_.path() << "opened\n";
    chmod(script.c_str(), 0755);
  }
  std::string Opened() const {
    std::ifstream in(dir_.path() + "opened");
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  ScopedTempDir dir_;
  ScopedEnv path_{"PATH", PathWithFirst(dir_.path()).c_str()};
};

LoginForm* FindLogin() {
  return dynamic_cast<LoginForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(LoginForm::kClassName, LoginForm::kClassName));
}

TEST(CrashBoxTest, OpenShowsTheDumpFolderAndThenTheLoginWindow) {
  FakeOpener opener;
  MainThread main_thread;
  main_thread.OnCrashBoxResult(MB_YES);
  ASSERT_NE(FindLogin(), nullptr);
  EXPECT_TRUE(shell_ui_test::RunUntil([&] { return !opener.Opened().empty(); }));
  EXPECT_EQ(opener.Opened(), nbase::WideToUTF8(GetAppDataDir()));
  ui::DestroyWindow(FindLogin()->GetHWND());
}

TEST(CrashBoxTest, CancelShowsOnlyTheLoginWindow) {
  MainThread main_thread;
  main_thread.OnCrashBoxResult(MB_NO);
  ASSERT_NE(FindLogin(), nullptr);
  ui::DestroyWindow(FindLogin()->GetHWND());
}

}  // namespace
