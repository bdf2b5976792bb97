#include "lobby/room_click_throttle.h"

RoomClickThrottle& RoomClickThrottle::Process() {
  static RoomClickThrottle throttle;
  return throttle;
}

bool RoomClickThrottle::Accept(Clock::time_point now) {
  if (last_accepted_ && now - *last_accepted_ < kMinInterval) return false;
  last_accepted_ = now;
  return true;
}
