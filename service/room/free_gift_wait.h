// The free gifts' wait: a giver sends each free gift at most once per wait (300 s), counted
// from the last one the service accepted. Plain state on the caller's clock; runs on the
// listener's thread.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>

namespace talvo::service {

class FreeGiftWaits {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kWait{300};

  // True, and the wait starts again, when the giver may send the gift now.
  bool TryTake(const std::string& giver, const std::string& gift_id, Clock::time_point now);
  void SetWait(std::chrono::seconds wait) { wait_ = wait; }

 private:
  std::map<std::pair<std::string, std::string>, Clock::time_point> last_;
  std::chrono::seconds wait_ = kWait;
};

}  // namespace talvo::service
