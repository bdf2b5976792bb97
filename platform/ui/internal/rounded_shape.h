// The shape a round box leaves of its rectangle: the pixels a painter clipped to its rounded
// outline reaches. Its painted children are cut to it, its widgets masked to it, and the mouse
// reaches it and them only inside it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include "platform/ui/core/types.h"

namespace ui::internal {

// The mask of a widget of `size` with corners of `round` (the corners' full widths, as the
// skins give them): the pixels a painter clipped to a round box of that size reaches.
QRegion RoundedMask(QSize size, UiSize round);
// Whether the pixel `pt` (in the box's own coordinates) is one of RoundedMask(size, round)'s.
// Arithmetic only away from the corners; in a corner it reads the outline kept for that shape.
bool RoundedShapeContains(QSize size, UiSize round, QPoint pt);
// Whether the round corners of a box at `box` with corners of `round` reach into `area` (both
// in the same coordinates), so that its rounded shape leaves some of `area` out.
bool RoundCornersReach(const QRect& box, UiSize round, const QRect& area);

}  // namespace ui::internal
