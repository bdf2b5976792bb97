// HeartbeatAniBox: the blind-date room's transparent overlay that flies a heart from the
// selecting seat to the chosen one when a pick is published. It draws the heart only (no
// background, no children) and lets every mouse event through like a plain control. It shows
// only while a heart flies: shown, its widget lies over the whole window, and the lists under it
// could not move their painted rows when they scroll. A new heart restarts the run; one tick
// task at most. UI thread only.
#pragma once

#include "platform/base/callback.h"
#include "platform/ui/core/box.h"
#include "platform/ui/core/image.h"
#include "ruzerazo/window/blind_date_round.h"
#include "ruzerazo/window/widgets/heart_run.h"

class HeartbeatAniBox : public ui::Box, public virtual nbase::SupportWeakCallback {
 public:
  // The heart's picture, in the theme's room folder.
  static constexpr wchar_t kHeartImage[] = L"icon_love_star.png";

  HeartbeatAniBox();
  ~HeartbeatAniBox() override;

  // From the start to the target rectangle, both in window client coordinates.
  void StartAnimation(const blind_date::Rect& start, const blind_date::Rect& target);
  void Paint(ui::IRenderContext* ctx) override;

  const HeartRun& run() const { return run_; }
  bool ticking() const { return tick_flag_.HasUsed(); }

 private:
  void OnAnimationTick();

  ui::Image heart_image_;
  HeartRun run_;
  nbase::WeakCallbackFlag tick_flag_;
};

// Makes the skin tag "HeartbeatAniBox" create the overlay in every window.
void RegisterHeartbeatAniBoxControl();
