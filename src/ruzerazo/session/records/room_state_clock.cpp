/*
 * Holds the arrival time of the last room state in one process-wide atomic, so threads can read
 * and set it without a lock of their own.
 */
#include "ruzerazo/session/records/room_state_clock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<int64_t> g_last_room_state_time{0};

}  // namespace

int64_t GetLastRoomStateTime() { return g_last_room_state_time.load(); }

void SetLastRoomStateTime(int64_t monotonic_seconds) { g_last_room_state_time.store(monotonic_seconds); }

int64_t RoomStateClockNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast drops the fraction: 7.9 seconds on the clock give 7.
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

void MarkRoomStateArrived() { SetLastRoomStateTime(RoomStateClockNow()); }
