/*
 * Finds the last painted opaque control that fills a dirty rectangle. TopCover tries the widget's
 * own control first, then FindCover walks the widgetless tree in paint order, each later match
 * replacing the earlier one through the shared cover pointer.
 */
#include "platform/ui/internal/painted_cover.h"

#include "platform/ui/core/box.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

bool Covers(const QRect& rect, const UiSize& round, const QRect& dirty) {
  if (!rect.contains(dirty)) return false;
  if (round.cx <= 0 && round.cy <= 0) return true;
  // Half the corner widths, rounded up: with a round of 9 x 9, dirty must stay 5 pixels clear of
  // top and bottom, or of left and right.
  const int across = (round.cx + 1) / 2, down = (round.cy + 1) / 2;
  return rect.adjusted(0, down, 0, -down).contains(dirty) || rect.adjusted(across, 0, -across, 0).contains(dirty);
}

namespace {

void FindCover(const Box& box, const QRect& dirty, const Control** cover) {
  for (const Control* item : box.GetItems()) {
    // A control with its own widget is not painted by this one, so its whole subtree is skipped.
    if (item->priv()->host || !item->IsOwnVisible() || item->IsParked()) continue;
    const QRect rect = ToQRect(item->GetPos());
    // Painted clipped to its shape: what it holds shows whole in `dirty` only where it does.
    if (!Covers(rect, item->GetBorderRound(), dirty)) continue;
    if (PaintsOpaque(*item)) *cover = item;
    if (const Box* inner = item->priv()->box) FindCover(*inner, dirty, cover);
  }
}

}  // namespace

bool PaintsOpaque(const Control& control) {
  if (control.GetAlpha() < 255 || control.GetBkColor().empty()) return false;
  return (GlobalManager::GetTextColor(control.GetBkColor()) >> 24) == 0xFF;
}

const Control* TopCover(const Control* control, const Box* owner, const QRect& dirty) {
  if (dirty.isEmpty()) return nullptr;
  const Control* cover = nullptr;
  if (control && PaintsOpaque(*control) && Covers(ToQRect(control->GetPos()), control->GetBorderRound(), dirty)) {
    cover = control;
  }
  if (owner) FindCover(*owner, dirty, &cover);
  return cover;
}

}  // namespace ui::internal
