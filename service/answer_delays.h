// Paths whose answers the operator holds back for a while (to show how a client copes with a
// slow reply). Safe to use from any thread.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace talvo::service {

class AnswerDelays {
 public:
  // Holds the answers of `path` (without a query) back by `delay`; zero or less ends it.
  void Set(const std::string& path, std::chrono::milliseconds delay);
  // The delay of `path`, zero when none is set.
  std::chrono::milliseconds For(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::chrono::milliseconds> delays_;
};

}  // namespace talvo::service
