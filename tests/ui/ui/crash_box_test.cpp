#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_dirs.h"
#include "app/shell/main_thread.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "login/login_form.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

std::string PathWithFirst(const std::string& dir) {
  const char* path = std::getenv("PATH");
  return dir + ":" + (path ? path : "");
}

// A stand-in for the desktop's opener, first on PATH. Each copy started writes what it was
// asked to open into a pipe whose write end it inherits from this test and holds until it
// ends; so once the test lets go of its own write end, reading the pipe to its end sees every
// opening there was, and none can come later.
class FakeOpener {
 public:
  FakeOpener() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    ::fcntl(write_fd_, F_SETFD, 0);  // inherited by the programs started from here
    const std::string script = dir_.path() + "xdg-open";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > /dev/fd/" << write_fd_ << "\n";
    chmod(script.c_str(), 0755);
  }
  ~FakeOpener() {
    CloseWriteEnd();
    if (read_fd_ >= 0) ::close(read_fd_);
  }

  // Every target opened, one per opening; call once, after the action under test.
  std::vector<std::string> Openings() {
    CloseWriteEnd();
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{read_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(read_fd_, buffer, sizeof(buffer));
      if (n <= 0) break;  // every opener has ended
      text.append(buffer, static_cast<size_t>(n));
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  void CloseWriteEnd() {
    if (write_fd_ >= 0) ::close(write_fd_);
    write_fd_ = -1;
  }

  ScopedTempDir dir_;
  ScopedEnv path_{"PATH", PathWithFirst(dir_.path()).c_str()};
  int read_fd_ = -1;
  int write_fd_ = -1;
};

LoginForm* FindLogin() {
  return dynamic_cast<LoginForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(LoginForm::kClassName, LoginForm::kClassName));
}

std::wstring DumpPath() { return GetAppDataDir() + L"20260101_120000.dmp"; }

std::wstring TextOf(MsgBox* box, const wchar_t* name) {
  if (auto* label = dynamic_cast<ui::Label*>(box->FindControl(name))) return label->GetText();
  if (auto* edit = dynamic_cast<ui::RichEdit*>(box->FindControl(name))) return edit->GetText();
  return L"(no control " + std::wstring(name) + L")";
}

// Shows the crash report box and answers it with the named button; what was opened by then.
std::vector<std::string> AnswerCrashBox(const wchar_t* button) {
  FakeOpener opener;
  MainThread main_thread;
  main_thread.ShowCrashReportBox(DumpPath());
  MsgBox* box = shell_ui_test::FindNewestWindow<MsgBox>();
  if (!box) return {"(no box)"};
  ui::testing::ClickControl(box->FindControl(button));
  EXPECT_TRUE(shell_ui_test::RunUntil([] { return FindLogin() != nullptr; })) << button;
  return opener.Openings();
}

TEST(CrashBoxTest, NamesTheDumpAndOffersToOpenItsFolderBeforeTheLoginWindow) {
  MainThread main_thread;
  main_thread.ShowCrashReportBox(DumpPath());
  MsgBox* box = shell_ui_test::FindNewestWindow<MsgBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(FindLogin(), nullptr);
  EXPECT_EQ(TextOf(box, L"title"), L"提示");
  EXPECT_EQ(TextOf(box, L"content"), L"程序崩溃了，崩溃日志(v4.1.7.0):" + DumpPath());
  EXPECT_EQ(TextOf(box, L"btn_yes"), L"打开");
  EXPECT_EQ(TextOf(box, L"btn_no"), L"取消");
  EXPECT_TRUE(box->FindControl(L"btn_yes")->IsVisible());
  EXPECT_TRUE(box->FindControl(L"btn_no")->IsVisible());
  ui::DestroyWindow(box->GetHWND());
}

TEST(CrashBoxTest, OpenShowsTheDumpFolderAndThenTheLoginWindow) {
  EXPECT_EQ(AnswerCrashBox(L"btn_yes"), std::vector<std::string>{nbase::WideToUTF8(GetAppDataDir())});
  ASSERT_NE(FindLogin(), nullptr);
  ui::DestroyWindow(FindLogin()->GetHWND());
}

TEST(CrashBoxTest, CancelShowsOnlyTheLoginWindow) {
  for (const wchar_t* button : {L"btn_no", L"closebtn"}) {
    EXPECT_EQ(AnswerCrashBox(button), std::vector<std::string>{}) << button;
    ASSERT_NE(FindLogin(), nullptr);
    ui::DestroyWindow(FindLogin()->GetHWND());
  }
}

}  // namespace
