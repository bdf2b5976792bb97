// An SDK's own log file, one time-stamped line per event. Lines written before the file is
// named are kept (the last few hundred) and written when it is.
#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace voicesdk {

// An id that carries a session token (a user id, or a stream id made of one) as an SDK log
// shows it: its first and last three characters around "******", too little to log in with;
// fewer than 12 characters show none of them.
std::string MaskedId(std::string_view id);

class SdkLog {
 public:
  SdkLog() = default;
  ~SdkLog();
  SdkLog(const SdkLog&) = delete;
  SdkLog& operator=(const SdkLog&) = delete;

  // Appends to `path` from now on; false when it cannot be opened (lines are then kept).
  bool Open(const std::string& path);
  std::string path() const;
  // Masks every id hidden so far (MaskedId), wherever it stands.
  void Write(const std::string& line);
  // From now on `id` (a session token; under 8 characters nothing) shows only masked in every
  // line, also in lines written before the file was named.
  void Hide(const std::string& id);

 private:
  static constexpr std::size_t kKeptLines = 256;

  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::deque<std::string> pending_;
  std::vector<std::string> hidden_;
};

}  // namespace voicesdk
