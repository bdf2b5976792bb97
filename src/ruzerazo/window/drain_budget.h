// How long one slice of the message drain may run on the UI thread before it hands the thread
// back to input and painting (and continues right after them).
#pragma once

#include <chrono>
#include <functional>

class DrainBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kSlice{8};

  explicit DrainBudget(Clock clock = &std::chrono::steady_clock::now)
      : clock_(std::move(clock)), start_(clock_()) {}

  // True while the slice may take one more item: the first item always, then until 8 ms passed.
  bool TakeAnother() {
    if (taken_ > 0 && clock_() - start_ >= kSlice) return false;
    ++taken_;
    return true;
  }
  int taken() const { return taken_; }

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  int taken_ = 0;
};
