// How long one slice of the message drain may run on the UI thread before it hands the thread
// back to input and painting (and continues right after them).
#pragma once

#include <chrono>
#include <functional>

class DrainBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kSlice{8};

  // `reserved`: what the work after the items (the slice's arrange and scroll) is expected to
  // take, counted against the 8 ms so the whole slice stays within them.
  explicit DrainBudget(Clock clock = &std::chrono::steady_clock::now,
                       std::chrono::steady_clock::duration reserved = {})
      : clock_(std::move(clock)), start_(clock_()), reserved_(reserved) {}

  // True while the slice may take one more item: the first item always, then while the time
  // passed, the reserved time and what the item is expected to take (`expected`) stay within
  // 8 ms. An item expected to overrun the slice waits for the next one, where it comes first.
  bool TakeAnother(std::chrono::steady_clock::duration expected = {}) {
    if (taken_ > 0 && clock_() - start_ + reserved_ + expected >= kSlice) return false;
    ++taken_;
    return true;
  }
  int taken() const { return taken_; }

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration reserved_;
  int taken_ = 0;
};
