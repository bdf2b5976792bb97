// Private: how tall a piece of a fill the toolkit hands Qt's raster engine at most.
//
// The raster engine splits a fill of more than about 96 spans (a span: a run of pixels on one
// row) into pieces for Qt's global thread pool and waits for them. On a busy machine each such
// handover kept the UI thread waiting longer than the fill itself, tens of times in one paint
// of the room's message list. A taller fill is painted in bands of at most this many rows,
// each clipped to its band, so none reaches the pool; the pixels are the same.
#pragma once

#include <QPaintEngine>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace ui::internal {

inline constexpr int kPaintBandRows = 32;

// The part of `area` (logical coordinates) the painter can still reach: its clip and the part
// of the device being painted (a widget's exposed region) leave the rest untouched.
inline QRect ReachableArea(QPainter& painter, const QRect& area) {
  QRect reach = area;
  if (painter.hasClipping()) reach &= painter.clipBoundingRect().toAlignedRect();
  if (QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty()) {
    reach &= painter.deviceTransform().inverted().mapRect(engine->systemClip().boundingRect());
  }
  return reach;
}

// The rows of `area` the painter can still reach, at `area`'s full width.
inline QRect ReachableRows(QPainter& painter, const QRect& area) {
  const QRect reach = ReachableArea(painter, area);
  return QRect(area.left(), reach.top(), area.width(), reach.height());
}

// Fills `area` (whole pixels, logical coordinates) in bands without clipping to them: a plain
// fill cut to a band is a fill of the band's rectangle, and setting a clip for each band cost
// more than its fill when one row of a list is repainted over a panel.
inline void FillInBands(QPainter& painter, const QRect& area, const QColor& colour) {
  const QRect reach = ReachableArea(painter, area);
  if (reach.isEmpty()) return;
  for (int top = reach.top(); top <= reach.bottom(); top += kPaintBandRows) {
    painter.fillRect(QRect(reach.left(), top, reach.width(), std::min(kPaintBandRows, reach.bottom() + 1 - top)),
                     colour);
  }
}

// Calls `paint` once per band of `area` (in the painter's logical coordinates), clipped to it.
// Bands the painter cannot reach are skipped (a tall panel's fill behind one repainted row).
template <class Paint>
void PaintInBands(QPainter& painter, const QRect& area, Paint&& paint) {
  if (area.height() <= kPaintBandRows) {
    paint();
    return;
  }
  const QRect rows = ReachableRows(painter, area);
  if (rows.height() <= 0) return;
  for (int top = area.top() + (rows.top() - area.top()) / kPaintBandRows * kPaintBandRows;
       top <= std::min(area.bottom(), rows.bottom()); top += kPaintBandRows) {
    painter.save();
    painter.setClipRect(QRect(area.left(), top, area.width(), std::min(kPaintBandRows, area.bottom() + 1 - top)),
                        Qt::IntersectClip);
    paint();
    painter.restore();
  }
}

}  // namespace ui::internal
