/*
 * Cuts clock readings down to whole seconds and lets chat texts through by comparing such seconds.
 */
#include "ruzerazo/window/room_clock.h"

#include <utility>

namespace {

int64_t WholeSeconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

RoomClock::RoomClock(Now now) : now_(std::move(now)) {}

int64_t RoomClock::NowSeconds() const { return WholeSeconds(now_().time_since_epoch()); }

void RoomClock::Start() { start_ = now_(); }

int64_t RoomClock::ElapsedSeconds() const { return start_ ? WholeSeconds(now_() - *start_) : 0; }

bool ChatSendLimit::TryTake(int64_t now_second) {
  // Texts at 10.9 s and 11.0 s fall in seconds 10 and 11, so both go.
  if (last_second_ && now_second - *last_second_ < 1) return false;
  last_second_ = now_second;
  return true;
}
