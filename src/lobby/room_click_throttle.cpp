/*
 * Accepts a click by comparing its time with the last accepted one.
 */
#include "lobby/room_click_throttle.h"

#include <utility>

RoomClickThrottle& RoomClickThrottle::Process() {
  static RoomClickThrottle throttle;
  return throttle;
}

RoomClickThrottle::RoomClickThrottle(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

bool RoomClickThrottle::Accept() {
  const Clock::time_point now = now_();
  // With clicks at 0, 2 and 3 s the third passes, since 3 < 3 is false.
  if (last_accepted_ && now - *last_accepted_ < kMinInterval) return false;
  last_accepted_ = now;
  return true;
}
