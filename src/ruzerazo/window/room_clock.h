// The room window's clock on a monotonic clock: the time spent in the room (from the moment the
// room's timers start), the whole seconds the periodic refresh and the online-member query count
// in, and the chat's one text per clock second. The wall clock may be set back or forward while
// the user sits in a room; none of these may jump with it. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class RoomClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Now = std::function<TimePoint()>;

  // `now` reads the monotonic clock; the steady clock unless a caller brings its own.
  explicit RoomClock(Now now = [] { return std::chrono::steady_clock::now(); });

  // Whole seconds of the monotonic clock (its own epoch, not Unix time).
  int64_t NowSeconds() const;
  // The room's timers start: the time spent counts from here.
  void Start();
  // Whole seconds since Start; 0 before it.
  int64_t ElapsedSeconds() const;

 private:
  Now now_;
  std::optional<TimePoint> start_;
};

// One chat text per second of the clock: a text in the same whole second as the last one sent
// is refused, one in the next second goes even when less than a second has passed.
class ChatSendLimit {
 public:
  // True (and the second remembered) when a text may go at `now_second`.
  bool TryTake(int64_t now_second);

 private:
  std::optional<int64_t> last_second_;
};
