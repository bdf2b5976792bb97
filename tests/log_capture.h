// The application log written into a test's own file while the object lives, for tests that
// check the lines the program logs.
#pragma once

#include <string>

#include "app/log/log.h"
#include "file_util.h"
#include "platform/base/string_util.h"

namespace talvo_test {

class LogCapture {
 public:
  explicit LogCapture(const std::string& path) : path_(path) {
    saved_file_ = LogFile::GetInstance()->GetLogFile();
    saved_level_ = LogFile::GetInstance()->GetLogLevel();
    LogFile::GetInstance()->Configure(nbase::UTF8ToWide(path_), kLogVerbose);
  }
  ~LogCapture() { LogFile::GetInstance()->Configure(saved_file_, saved_level_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const { return ReadFile(path_); }
  // How many lines hold `part`.
  int Count(const std::string& part) const {
    const std::string text = Text();
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

 private:
  std::string path_;
  std::wstring saved_file_;
  int saved_level_ = 0;
};

}  // namespace talvo_test
