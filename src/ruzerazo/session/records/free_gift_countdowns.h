// The free gifts' countdowns: each free gift may be sent once its wait is over, counted from
// when it was listed or last sent. Deadlines on a monotonic clock, so the seconds left stay
// right however late the panel's once-a-second refresh runs and whatever the wall clock does.
// Plain state; the owner guards it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FreeGiftCountdowns {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // `now` reads the monotonic clock; the steady clock unless a caller brings its own.
  explicit FreeGiftCountdowns(std::chrono::seconds wait, Now now = [] { return Clock::now(); });

  // The gift's wait starts (again) now.
  void Start(const std::string& gift_id);
  // Starts it again only for a gift already counting; false for another.
  bool Restart(const std::string& gift_id);
  void Clear();
  // Whole seconds left, rounded up (the full wait just after a start, 0 once over); -1 for a
  // gift without a countdown.
  int SecondsLeft(const std::string& gift_id) const;
  // Every gift counting, with its seconds left, by id.
  std::vector<std::pair<std::string, int>> All() const;

 private:
  std::chrono::seconds wait_;
  Now now_;
  std::map<std::string, Clock::time_point> deadlines_;
};
