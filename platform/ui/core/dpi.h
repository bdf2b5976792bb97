// The DPI scale of the screen as a percentage (100 at 96 dpi). Qt already maps device
// pixels; this scale is the font-size setting of the desktop (for example 150 at 144 dpi),
// applied to skin lengths when adaptation is on.
#pragma once

#include "platform/ui/core/types.h"

namespace ui {

class DpiManager {
 public:
  static DpiManager* GetInstance();

  bool IsAdaptDPI() const { return adapt_; }
  void SetAdaptDPI(bool adapt) { adapt_ = adapt; }
  // The percentage (100, 125, 150...).
  UINT GetScale() const { return scale_; }
  void SetScale(UINT scale) { scale_ = scale == 0 ? 100 : scale; }
  // Reads the scale from the primary screen.
  void UpdateScaleFromScreen();
  // value × scale / 100, rounded, when adaptation is on and the scale is not 100.
  int ScaleInt(int value) const;
  void ScaleRect(UiRect& rc) const;
  void ScaleSize(UiSize& size) const;

 private:
  bool adapt_ = true;
  UINT scale_ = 100;
};

}  // namespace ui
