#include "platform/ui/internal/rounded_shape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ui::internal {

namespace {

// Only the four corner cells of a rounded shape differ from its rectangle. Each cell is
// rasterised alone, as a painter clipped to the outline without antialiasing takes it (a pixel
// whose centre is inside), and each of its rows kept as the one run of pixels the outline
// keeps there (the outline is convex).
struct Outline {
  QSize cell;
  std::array<QPoint, 4> origins;
  // Per corner, per row of its cell: the kept pixels [first, second) in the cell's columns.
  std::array<std::vector<std::pair<int, int>>, 4> kept;
  // Built when a widget's mask first asks: a region of a rounded outline is costly.
  std::optional<QRegion> region;
};

QSize CornerCell(QSize size, UiSize round) {
  return QSize(std::min(size.width(), (round.cx + 1) / 2 + 1), std::min(size.height(), (round.cy + 1) / 2 + 1));
}

Outline Rasterise(QSize size, UiSize round) {
  const int w = size.width();
  const int h = size.height();
  Outline outline;
  outline.cell = CornerCell(size, round);
  const int cell_w = outline.cell.width();
  const int cell_h = outline.cell.height();
  outline.origins = {QPoint(0, 0), QPoint(w - cell_w, 0), QPoint(0, h - cell_h), QPoint(w - cell_w, h - cell_h)};
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, w, h), round.cx / 2.0, round.cy / 2.0);
  QImage cell(cell_w, cell_h, QImage::Format_Alpha8);
  for (std::size_t corner = 0; corner < outline.origins.size(); ++corner) {
    const QPoint origin = outline.origins[corner];
    cell.fill(0);
    {
      QPainter painter(&cell);
      painter.translate(-origin);
      painter.setClipPath(path, Qt::IntersectClip);
      painter.fillRect(QRect(origin, cell.size()), Qt::black);
    }
    std::vector<std::pair<int, int>>& rows = outline.kept[corner];
    rows.reserve(cell_h);
    for (int y = 0; y < cell_h; ++y) {
      const uchar* row = cell.constScanLine(y);
      int first = 0;
      while (first < cell_w && !row[first]) ++first;
      int end = first;
      while (end < cell_w && row[end]) ++end;
      rows.emplace_back(first, end);
    }
  }
  return outline;
}

QRegion RegionOf(const Outline& outline, QSize size) {
  QRegion shape(QRect(QPoint(), size));
  const int cell_w = outline.cell.width();
  for (std::size_t corner = 0; corner < outline.origins.size(); ++corner) {
    const QPoint origin = outline.origins[corner];
    const auto& rows = outline.kept[corner];
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
      const auto [first, end] = rows[y];
      if (first > 0) shape -= QRect(origin.x(), origin.y() + y, first, 1);
      if (end < cell_w) shape -= QRect(origin.x() + end, origin.y() + y, cell_w - end, 1);
    }
  }
  return shape;
}

// The rows of a list share a few shapes: each is rasterised once and shared after.
Outline& OutlineOf(QSize size, UiSize round) {
  static std::map<std::tuple<int, int, int, int>, Outline> outlines;
  constexpr std::size_t kMaxOutlines = 256;
  const auto key = std::make_tuple(size.width(), size.height(), round.cx, round.cy);
  if (auto it = outlines.find(key); it != outlines.end()) return it->second;
  if (outlines.size() >= kMaxOutlines) outlines.clear();
  return outlines.emplace(key, Rasterise(size, round)).first->second;
}

}  // namespace

QRegion RoundedMask(QSize size, UiSize round) {
  if (size.isEmpty()) return QRegion();
  Outline& outline = OutlineOf(size, round);
  if (!outline.region) outline.region = RegionOf(outline, size);
  return *outline.region;
}

bool RoundedShapeContains(QSize size, UiSize round, QPoint pt) {
  const int w = size.width();
  const int h = size.height();
  if (pt.x() < 0 || pt.y() < 0 || pt.x() >= w || pt.y() >= h) return false;
  // An outline with a side of no radius is the rectangle.
  if (round.cx <= 0 || round.cy <= 0) return true;
  const QSize cell = CornerCell(size, round);
  const bool between_columns = pt.x() >= cell.width() && pt.x() < w - cell.width();
  const bool between_rows = pt.y() >= cell.height() && pt.y() < h - cell.height();
  if (between_columns || between_rows) return true;
  const Outline& outline = OutlineOf(size, round);
  for (std::size_t corner = 0; corner < outline.origins.size(); ++corner) {
    const QPoint local = pt - outline.origins[corner];
    if (local.x() < 0 || local.y() < 0 || local.x() >= cell.width() || local.y() >= cell.height()) continue;
    const auto [first, end] = outline.kept[corner][local.y()];
    if (local.x() < first || local.x() >= end) return false;
  }
  return true;
}

bool RoundCornersReach(const QRect& box, UiSize round, const QRect& area) {
  // The rounded outline leaves out only parts of the four corner cells (radii as the outline
  // takes them: half the given widths, at most half the box's sides).
  const int rx = std::min((round.cx + 1) / 2, (box.width() + 1) / 2);
  const int ry = std::min((round.cy + 1) / 2, (box.height() + 1) / 2);
  if (rx <= 0 || ry <= 0) return false;
  const QSize cell(rx, ry);
  return area.intersects(QRect(box.topLeft(), cell)) ||
         area.intersects(QRect(QPoint(box.right() - rx + 1, box.top()), cell)) ||
         area.intersects(QRect(QPoint(box.left(), box.bottom() - ry + 1), cell)) ||
         area.intersects(QRect(QPoint(box.right() - rx + 1, box.bottom() - ry + 1), cell));
}

}  // namespace ui::internal
