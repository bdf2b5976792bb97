#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_dirs.h"
#include "app/shell/main_thread.h"
#include "platform/base/string_util.h"
#include "ui/login/login_form.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for the desktop's opener that records what it was asked to open.
class FakeOpener {
 public:
  FakeOpener() {
    char tmpl[] = "/tmp/talvo_opener_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const std::string script = dir_ + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > " << dir_ << "/opened.tmp && mv "
                          << dir_ << "/opened.tmp " << dir_ << "/opened\n";
    chmod(script.c_str(), 0755);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  ~FakeOpener() {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  std::string Opened() const {
    std::ifstream in(dir_ + "/opened");
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  std::string dir_, old_path_;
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
