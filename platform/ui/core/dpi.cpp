/*
 * Derives a percentage scale from the primary screen and applies it to lengths, points of
 * rectangles and sizes through one shared rounding rule, ScaleInt.
 */
#include "platform/ui/core/dpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ui {

DpiManager* DpiManager::GetInstance() {
  static DpiManager manager;
  return &manager;
}

void DpiManager::UpdateScaleFromScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the previous scale stays.
  if (!screen) return;
  double dpi = screen->logicalDotsPerInch();
  UINT scale = dpi > 0 ? static_cast<UINT>(std::lround(dpi * 100.0 / 96.0)) : 100;
  // Snap to the usual steps of 25 so a 97-dpi screen stays at 100.
  scale = static_cast<UINT>(std::lround(scale / 25.0) * 25);
  // Smaller screens never shrink lengths: 80 dpi gives 83, snaps to 75 and is raised to 100.
  SetScale(scale < 100 ? 100 : scale);
}

int DpiManager::ScaleInt(int value) const {
  if (!adapt_ || scale_ == 100) return value;
  return static_cast<int>(std::lround(static_cast<double>(value) * scale_ / 100.0));
}

// Edges round separately, so at 125 edges 2 and 4 become 3 and 5: the width stays 2, though
// ScaleInt(2) is 3.
void DpiManager::ScaleRect(UiRect& rc) const {
  rc.left = ScaleInt(rc.left);
  rc.top = ScaleInt(rc.top);
  rc.right = ScaleInt(rc.right);
  rc.bottom = ScaleInt(rc.bottom);
}

void DpiManager::ScaleSize(UiSize& size) const {
  size.cx = ScaleInt(size.cx);
  size.cy = ScaleInt(size.cy);
}

}  // namespace ui
