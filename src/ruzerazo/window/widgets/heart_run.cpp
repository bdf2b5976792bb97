#include "ruzerazo/window/widgets/heart_run.h"

void HeartRun::Start(const blind_date::Rect& start, const blind_date::Rect& target) {
  started_ = true;
  running_ = true;
  x_ = start.left;
  y_ = start.top;
  // Integer division truncates toward zero: a run can end a little short of the target.
  step_x_ = (target.left - start.left) / kMoves;
  step_y_ = (target.top - start.top) / kMoves;
  moves_ = 0;
  scale_ = 0.0f;
}

bool HeartRun::Tick() {
  if (!running_) return false;
  if (scale_ < 1.0f) {
    scale_ += 0.1f;
    return true;
  }
  if (moves_ < kMoves) {
    x_ += step_x_;
    y_ += step_y_;
    ++moves_;
    return true;
  }
  running_ = false;
  moves_ = 0;
  scale_ = 0.0f;
  return false;
}
