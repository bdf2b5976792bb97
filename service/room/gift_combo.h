// The runs of a room's gifts: the same gift from the same giver to the same receiver, each
// event within the run window (10 s) of the one before, counts up 1, 2, 3...; a longer pause
// starts a new run at 1. Plain state on the caller's clock; runs on the listener's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace talvo::service {

class GiftCombos {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRunWindow{10000};

  // The event's place in its run (from 1; saturates rather than wraps).
  std::int64_t Next(const std::string& room_id, const std::string& giver,
                    const std::string& receiver, const std::string& gift_id, Clock::time_point now);
  void SetRunWindow(std::chrono::milliseconds window) { window_ = window; }
  // Runs of a room that is closed are over.
  void EndRoom(const std::string& room_id);

 private:
  struct Run {
    std::int64_t count = 0;
    Clock::time_point last;
  };
  using Key = std::tuple<std::string, std::string, std::string, std::string>;
  std::map<Key, Run> runs_;
  std::chrono::milliseconds window_ = kRunWindow;
};

}  // namespace talvo::service
