// What the engine tests share: the program's UI thread, a logged-in account, the log in a
// file of its own, and running code on the UI thread.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/log/log.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "file_util.h"
#include "scoped_temp_dir.h"
#include "ui_thread_fixture.h"

namespace voice_test {

inline constexpr char kToken[] = "0123456789abcdef0123456789abcdef";  // 32 characters
inline constexpr char kOtherToken[] = "fedcba9876543210fedcba9876543210";
inline constexpr char kNickname[] = "小鹿";
inline constexpr char kWekNo[] = "8000123";

inline void LogIn() {
  AccountInfo account;
  account.token = kToken;
  account.nickname = kNickname;
  account.wekNo = kWekNo;
  AppContext::GetInstance()->SetAccountInfo(account);
}

// Runs `f` on the UI thread and waits for it.
inline void RunOnUi(const std::function<void()>& f) {
  std::promise<void> done;
  PostTask(kThreadUI, [&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

// Waits until every UI task posted with a delay of at most `delay_us` before this call has
// run: a fence posted after them with a longer delay runs after them.
inline void WaitPastDelay(int64_t delay_us) {
  std::promise<void> done;
  PostDelayedTask(kThreadUI, [&] { done.set_value(); }, delay_us + 300'000);
  done.get_future().wait();
}

// The log written to a file of the test's own for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    saved_path_ = LogFile::GetInstance()->GetLogFile();
    saved_level_ = LogFile::GetInstance()->GetLogLevel();
    LogFile::GetInstance()->Configure(nbase::UTF8ToWide(path_), kLogApp);
  }
  ~LogCapture() { LogFile::GetInstance()->Configure(saved_path_, saved_level_); }

  // The lines so far, without their time prefix.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (std::string& line : nbase::StringSplit(talvo_test::ReadFile(path_), "\n")) {
      const size_t end_of_prefix = line.find("] ");
      if (end_of_prefix == std::string::npos) continue;
      std::string text = line.substr(end_of_prefix + 2);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      lines.push_back(text);
    }
    return lines;
  }
  bool Has(const std::string& line) const {
    for (const std::string& l : Lines()) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  ScopedTempDir dir_;
  std::string path_ = dir_.path() + "voice.log";
  std::wstring saved_path_;
  int saved_level_ = 0;
};

}  // namespace voice_test
