// One run of the blind-date heart: it grows from nothing in ten ticks at the selecting seat,
// then moves in 24 equal steps (truncated toward zero) to the chosen seat, then rests at size 0.
// Plain state; HeartbeatAniBox ticks it every 40 ms and draws it.
#pragma once

#include "ruzerazo/window/blind_date_round.h"

class HeartRun {
 public:
  static constexpr int kMoves = 24;
  static constexpr int kTickUs = 40'000;

  // A new run from `start` to `target` (box coordinates): back to size 0 and no moves made,
  // also when a run was under way.
  void Start(const blind_date::Rect& start, const blind_date::Rect& target);
  // One tick; false when this tick ended the run (the tick task stops then).
  bool Tick();

  bool started() const { return started_; }
  bool running() const { return running_; }
  int x() const { return x_; }
  int y() const { return y_; }
  float scale() const { return scale_; }
  int moves() const { return moves_; }

 private:
  bool started_ = false;
  bool running_ = false;
  int x_ = 0, y_ = 0;
  int step_x_ = 0, step_y_ = 0;
  int moves_ = 0;
  float scale_ = 0.0f;
};
