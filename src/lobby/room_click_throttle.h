// The lobby's guard against entering rooms too fast: a double click on any room row within 3 s
// of the last accepted one is refused. The time runs on a monotonic clock, so a wall clock set
// back (or forward) neither refuses every click until it catches up nor lets clicks through.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

class RoomClickThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static_assert(Clock::is_steady);
  static constexpr std::chrono::seconds kMinInterval{3};

  // The process-wide guard every room row asks (one for all lists of all windows).
  static RoomClickThrottle& Process();

  // `now` tells the time of a click (the monotonic clock's; another source for a guard of
  // one's own).
  explicit RoomClickThrottle(std::function<Clock::time_point()> now = Clock::now);

  // True when a double click now is accepted: none was accepted before, or the last one was at
  // least kMinInterval earlier. An accepted click becomes the last one; a refused one changes
  // nothing.
  bool Accept();

 private:
  std::function<Clock::time_point()> now_;
  std::optional<Clock::time_point> last_accepted_;
};
