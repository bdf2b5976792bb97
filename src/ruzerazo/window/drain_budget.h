// How long one slice of the message drain may run on the UI thread before it hands the thread
// back to input and painting (and continues right after them).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

class DrainBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Duration = std::chrono::steady_clock::duration;
  static constexpr std::chrono::milliseconds kSlice{8};
  // What the events handled between two slices (a repaint of the lists, input) and the next
  // slice may take together: after a long repaint the next slice is shorter, so the UI thread
  // still comes back to its loop within this.
  static constexpr std::chrono::milliseconds kStretch{14};

  // `reserved`: what the work after the items (the slice's arrange and scroll) is expected to
  // take, counted against the 8 ms so the whole slice stays within them. `busy_before`: how long
  // the UI thread was busy since the last slice ended (nothing for a drain's first slice and
  // after a slice that gave its turn up).
  explicit DrainBudget(Clock clock = &std::chrono::steady_clock::now, Duration reserved = {},
                       Duration busy_before = {})
      : clock_(std::move(clock)),
        start_(clock_()),
        reserved_(reserved),
        limit_(std::min<Duration>(kSlice, kStretch - busy_before)),
        first_limit_(kStretch - busy_before),
        first_always_(busy_before <= Duration::zero()) {}

  // True while the slice may take one more item: while the time passed, the reserved time and
  // what the item is expected to take (`expected`) stay within the slice's limit. The first
  // item may take the whole stretch the events before the slice left; one expected to overrun
  // it makes the slice give its turn up at once, and the caller lets the next slice, which has
  // no such events before it, take its first item whatever (as a drain's first slice does).
  // An item expected to overrun the slice waits for the next one, where it comes first.
  bool TakeAnother(Duration expected = {}) {
    const Duration limit = taken_ > 0 ? limit_ : first_limit_;
    if ((taken_ > 0 || !first_always_) && clock_() - start_ + reserved_ + expected >= limit) return false;
    ++taken_;
    return true;
  }
  int taken() const { return taken_; }

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  Duration reserved_;
  Duration limit_;
  Duration first_limit_;
  bool first_always_;
  int taken_ = 0;
};
