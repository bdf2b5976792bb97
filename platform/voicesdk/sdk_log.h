// An SDK's own log file, one time-stamped line per event. Lines written before the file is
// named are kept (the last few hundred) and written when it is.
#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace voicesdk {

class SdkLog {
 public:
  SdkLog() = default;
  ~SdkLog();
  SdkLog(const SdkLog&) = delete;
  SdkLog& operator=(const SdkLog&) = delete;

  // Appends to `path` from now on; false when it cannot be opened (lines are then kept).
  bool Open(const std::string& path);
  std::string path() const;
  void Write(const std::string& line);

 private:
  static constexpr std::size_t kKeptLines = 256;

  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::deque<std::string> pending_;
};

}  // namespace voicesdk
