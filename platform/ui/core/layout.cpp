/*
 * Works out where the children of a box go. AjustSizeByChild measures what the children need and
 * moves none of them, while ArrangeChild gives them positions inside a rectangle and returns the
 * space used. The base layout lays children over one another, the horizontal and vertical ones
 * share one line algorithm through Axis, and the tile layout fills rows of cells. Changing a
 * layout setting arranges the owner again at once, if there is one.
 */
#include "platform/ui/core/layout.h"

#include <algorithm>

#include "platform/ui/core/box.h"
#include "platform/ui/core/control.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/skin/attributes.h"

namespace ui {

namespace {

// Children that take part in a line or grid: visible and not floating.
std::vector<Control*> FlowItems(const std::vector<Control*>& items, const UiRect& rc) {
  std::vector<Control*> flow;
  for (Control* item : items) {
    if (!item->IsOwnVisible()) continue;
    if (item->IsFloat()) {
      // Floating children are placed here against the whole rectangle, so this function belongs to
      // arranging only; measuring must filter for itself.
      Layout::SetFloatPos(item, rc);
      continue;
    }
    flow.push_back(item);
  }
  return flow;
}

// A child's size for an auto-sized parent: stretch lengths count as their minimum.
UiSize MeasureForAuto(Control* item, UiSize available) {
  UiSize size = item->EstimateSize(available);
  if (item->GetFixedWidth() == DUI_LENGTH_STRETCH) size.cx = item->ClampWidth(0);
  if (item->GetFixedHeight() == DUI_LENGTH_STRETCH) size.cy = item->ClampHeight(0);
  return size;
}

// One axis of a line layout, so the horizontal and vertical boxes share their arithmetic.
struct Axis {
  // True makes x the main axis and y the cross axis; false swaps them.
  bool horizontal;
  int Main(const UiSize& s) const { return horizontal ? s.cx : s.cy; }
  int Cross(const UiSize& s) const { return horizontal ? s.cy : s.cx; }
  int MainLength(const UiRect& rc) const { return horizontal ? rc.GetWidth() : rc.GetHeight(); }
  int CrossLength(const UiRect& rc) const { return horizontal ? rc.GetHeight() : rc.GetWidth(); }
  int MainFixed(const Control* c) const { return horizontal ? c->GetFixedWidth() : c->GetFixedHeight(); }
  int MainMarginBefore(const UiRect& m) const { return horizontal ? m.left : m.top; }
  int MainMarginAfter(const UiRect& m) const { return horizontal ? m.right : m.bottom; }
  int CrossMarginBefore(const UiRect& m) const { return horizontal ? m.top : m.left; }
  int CrossMarginAfter(const UiRect& m) const { return horizontal ? m.bottom : m.right; }
  int ClampMain(const Control* c, int v) const { return horizontal ? c->ClampWidth(v) : c->ClampHeight(v); }
  UiSize Make(int main, int cross) const { return horizontal ? UiSize{main, cross} : UiSize{cross, main}; }
  // Where along the cross axis a child of length `len` starts inside [start, start+room).
  int CrossStart(const Control* c, int start, int room, int len) const {
    // The alignment that counts is the one across the line. With start 10, room 40 and length 20 a
    // child begins at 10, at 20 when centred, and at 30 when bottom- or right-aligned.
    if (horizontal) {
      if (c->GetVerAlignType() == VerAlignment::kCenter) return start + (room - len) / 2;
      if (c->GetVerAlignType() == VerAlignment::kBottom) return start + room - len;
      return start;
    }
    if (c->GetHorAlignType() == HorAlignment::kCenter) return start + (room - len) / 2;
    if (c->GetHorAlignType() == HorAlignment::kRight) return start + room - len;
    return start;
  }
};

// Lengths are settled before the line is placed, since a stretch child needs the sum of all the
// others. In a width of 301 with a child margin of 10, a child of 50 and two stretch children
// leave 301 - 20 - 50 = 231: shares of 115 and 116, placed at 0-50, 60-175 and 185-301.
UiSize ArrangeLine(const Axis& axis, const std::vector<Control*>& all, const UiRect& rc, int child_margin) {
  std::vector<Control*> items = FlowItems(all, rc);
  if (items.empty()) return {};
  const int cross_room_total = axis.CrossLength(rc);
  // First pass: what the non-stretch children take along the main axis.
  std::vector<int> lengths(items.size(), 0);
  int taken = child_margin * static_cast<int>(items.size() - 1);
  int stretch_count = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const UiRect& m = items[i]->GetMargin();
    taken += axis.MainMarginBefore(m) + axis.MainMarginAfter(m);
    if (axis.MainFixed(items[i]) == DUI_LENGTH_STRETCH) {
      ++stretch_count;
      continue;
    }
    int cross_room = cross_room_total - axis.CrossMarginBefore(m) - axis.CrossMarginAfter(m);
    // Children are served in order: each is offered what the earlier ones left, never less than 0.
    int main_room = std::max(0, axis.MainLength(rc) - taken);
    lengths[i] = axis.Main(items[i]->EstimateSize(axis.Make(main_room, cross_room)));
    taken += lengths[i];
  }
  // Stretch children share what is left; the last one takes the rounding rest.
  int rest = std::max(0, axis.MainLength(rc) - taken);
  for (size_t i = 0, seen = 0; i < items.size(); ++i) {
    if (axis.MainFixed(items[i]) != DUI_LENGTH_STRETCH) continue;
    ++seen;
    int share = stretch_count ? rest / stretch_count : 0;
    if (static_cast<int>(seen) == stretch_count) share = rest - share * (stretch_count - 1);
    // Clamping comes after the division and the difference is not passed on, so the line can end
    // short of the rectangle or run past it.
    lengths[i] = axis.ClampMain(items[i], std::max(0, share));
  }
  // Second pass: place them.
  int cursor = axis.horizontal ? rc.left : rc.top;
  int cross_start = axis.horizontal ? rc.top : rc.left;
  int max_cross = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    Control* item = items[i];
    const UiRect& m = item->GetMargin();
    cursor += axis.MainMarginBefore(m);
    int cross_room = std::max(0, cross_room_total - axis.CrossMarginBefore(m) - axis.CrossMarginAfter(m));
    // Asked again with the final main length, because the cross size can depend on it, as the
    // height of wrapped text does on its width.
    int cross_len = axis.Cross(item->EstimateSize(axis.Make(lengths[i], cross_room)));
    int cross_pos = axis.CrossStart(item, cross_start + axis.CrossMarginBefore(m), cross_room, cross_len);
    UiRect pos = axis.horizontal
                     ? UiRect{cursor, cross_pos, cursor + lengths[i], cross_pos + cross_len}
                     : UiRect{cross_pos, cursor, cross_pos + cross_len, cursor + lengths[i]};
    item->SetPos(pos);
    cursor += lengths[i] + axis.MainMarginAfter(m);
    if (i + 1 < items.size()) cursor += child_margin;
    max_cross = std::max(max_cross, cross_len + axis.CrossMarginBefore(m) + axis.CrossMarginAfter(m));
  }
  int used = cursor - (axis.horizontal ? rc.left : rc.top);
  return axis.Make(used, max_cross);
}

// Each child is offered the full available size, not the remainder as in ArrangeLine. Children of
// 40x20 and 60x30 with a child margin of 5 measure 105x30 in a row and 60x55 in a column.
UiSize MeasureLine(const Axis& axis, const std::vector<Control*>& all, UiSize available, int child_margin) {
  int main = 0;
  int cross = 0;
  int count = 0;
  for (Control* item : all) {
    if (!item->IsOwnVisible() || item->IsFloat()) continue;
    const UiRect& m = item->GetMargin();
    UiSize size = MeasureForAuto(item, available);
    main += axis.Main(size) + axis.MainMarginBefore(m) + axis.MainMarginAfter(m);
    cross = std::max(cross, axis.Cross(size) + axis.CrossMarginBefore(m) + axis.CrossMarginAfter(m));
    ++count;
  }
  if (count > 1) main += child_margin * (count - 1);
  return axis.Make(main, cross);
}

}  // namespace

// Aligns a child inside the container less its margins; tile cells and the base layout use it too.
// In a width of 100 with a left margin of 10, a child of 30 has a room of 90 and starts at 10, at
// 40 when centred, at 70 when right-aligned. The returned size includes the margins.
UiSize Layout::SetFloatPos(Control* control, const UiRect& container) {
  const UiRect& m = control->GetMargin();
  UiSize room{std::max(0, container.GetWidth() - m.left - m.right),
              std::max(0, container.GetHeight() - m.top - m.bottom)};
  UiSize size = control->EstimateSize(room);
  int x = container.left + m.left;
  if (control->GetHorAlignType() == HorAlignment::kCenter) x += (room.cx - size.cx) / 2;
  else if (control->GetHorAlignType() == HorAlignment::kRight) x = container.right - m.right - size.cx;
  int y = container.top + m.top;
  if (control->GetVerAlignType() == VerAlignment::kCenter) y += (room.cy - size.cy) / 2;
  else if (control->GetVerAlignType() == VerAlignment::kBottom) y = container.bottom - m.bottom - size.cy;
  control->SetPos(UiRect{x, y, x + size.cx, y + size.cy});
  return UiSize{size.cx + m.left + m.right, size.cy + m.top + m.bottom};
}

// Each visible child gets the whole rectangle, floating or not, so the used size is the largest on
// each axis.
UiSize Layout::ArrangeChild(const std::vector<Control*>& items, UiRect rc) {
  UiSize used;
  for (Control* item : items) {
    if (!item->IsOwnVisible()) continue;
    UiSize size = SetFloatPos(item, rc);
    used.cx = std::max(used.cx, size.cx);
    used.cy = std::max(used.cy, size.cy);
  }
  return used;
}

// Floating children count here too, unlike in the line and tile layouts.
UiSize Layout::AjustSizeByChild(const std::vector<Control*>& items, UiSize available) {
  UiSize used;
  for (Control* item : items) {
    if (!item->IsOwnVisible()) continue;
    const UiRect& m = item->GetMargin();
    UiSize size = MeasureForAuto(item, available);
    used.cx = std::max(used.cx, size.cx + m.left + m.right);
    used.cy = std::max(used.cy, size.cy + m.top + m.bottom);
  }
  return used;
}

bool Layout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"padding") {
    SetPadding(skin::ParseRect(value));
    return true;
  }
  if (name == L"childmargin") {
    SetChildMargin(skin::ParseInt(value));
    return true;
  }
  return false;
}

// The padding is only stored: the arranging code here takes its rectangle as given and does not
// subtract it. Pass need_dpi_scale as false for values already scaled, or they are scaled twice.
void Layout::SetPadding(const UiRect& padding, bool need_dpi_scale) {
  padding_ = padding;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(padding_);
  if (owner_) owner_->Arrange();
}

void Layout::SetChildMargin(int margin, bool need_dpi_scale) {
  child_margin_ = need_dpi_scale ? DpiManager::GetInstance()->ScaleInt(margin) : margin;
  if (owner_) owner_->Arrange();
}

UiSize HLayout::ArrangeChild(const std::vector<Control*>& items, UiRect rc) {
  return ArrangeLine(Axis{true}, items, rc, child_margin_);
}
UiSize HLayout::AjustSizeByChild(const std::vector<Control*>& items, UiSize available) {
  return MeasureLine(Axis{true}, items, available, child_margin_);
}
UiSize VLayout::ArrangeChild(const std::vector<Control*>& items, UiRect rc) {
  return ArrangeLine(Axis{false}, items, rc, child_margin_);
}
UiSize VLayout::AjustSizeByChild(const std::vector<Control*>& items, UiSize available) {
  return MeasureLine(Axis{false}, items, available, child_margin_);
}

bool TileLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"itemsize") {
    SetItemSize(skin::ParseSize(value));
    return true;
  }
  if (name == L"columns") {
    SetColumns(skin::ParseInt(value));
    return true;
  }
  return Layout::SetAttribute(name, value);
}

void TileLayout::SetItemSize(UiSize size, bool need_dpi_scale) {
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleSize(size);
  item_size_ = size;
  if (owner_) owner_->Arrange();
}

// Fitting n cells needs n * cell + (n - 1) * margin, hence the margin added to the width: 320 with
// cells of 100 and a margin of 10 gives 330 / 110 = 3. The result is at least 1, so the callers
// can divide by it.
int TileLayout::ColumnsFor(int width) const {
  if (columns_ > 0) return columns_;
  int cell = item_size_.cx > 0 ? item_size_.cx : 1;
  return std::max(1, (width + child_margin_) / (cell + child_margin_));
}

// A set item size is the whole cell, margins included, because SetFloatPos takes them off again;
// an unset side is the child's own size plus its margins. The two sides are decided separately.
UiSize TileLayout::CellSize(Control* control, UiSize available) const {
  UiSize own = MeasureForAuto(control, available);
  const UiRect& m = control->GetMargin();
  return UiSize{item_size_.cx > 0 ? item_size_.cx : own.cx + m.left + m.right,
                item_size_.cy > 0 ? item_size_.cy : own.cy + m.top + m.bottom};
}

UiSize TileLayout::ArrangeChild(const std::vector<Control*>& all, UiRect rc) {
  std::vector<Control*> items = FlowItems(all, rc);
  const int columns = ColumnsFor(rc.GetWidth());
  int x = rc.left;
  int y = rc.top;
  int row_height = 0;
  int max_right = rc.left;
  for (size_t i = 0; i < items.size(); ++i) {
    // A row is as tall as its tallest cell, known only once the row is complete. The i > 0 test
    // keeps an empty row from opening the grid.
    if (i > 0 && i % columns == 0) {
      x = rc.left;
      y += row_height + child_margin_;
      row_height = 0;
    }
    UiSize cell = CellSize(items[i], UiSize{rc.GetWidth(), rc.GetHeight()});
    SetFloatPos(items[i], UiRect{x, y, x + cell.cx, y + cell.cy});
    row_height = std::max(row_height, cell.cy);
    x += cell.cx + child_margin_;
    max_right = std::max(max_right, x - child_margin_);
  }
  // y is the top of the last row: five cells of 100x40 in three columns with a margin of 10 use
  // 320x90.
  return UiSize{max_right - rc.left, items.empty() ? 0 : y + row_height - rc.top};
}

UiSize TileLayout::AjustSizeByChild(const std::vector<Control*>& all, UiSize available) {
  // FlowItems would place the floating children, which measuring must not do.
  std::vector<Control*> items;
  for (Control* item : all) {
    if (item->IsOwnVisible() && !item->IsFloat()) items.push_back(item);
  }
  if (items.empty()) return {};
  const int columns = ColumnsFor(available.cx);
  int width = 0;
  int height = 0;
  int row_width = 0;
  int row_height = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && i % columns == 0) {
      width = std::max(width, row_width - child_margin_);
      height += row_height + child_margin_;
      row_width = row_height = 0;
    }
    UiSize cell = CellSize(items[i], available);
    row_width += cell.cx + child_margin_;
    row_height = std::max(row_height, cell.cy);
  }
  // The loop closes a row only when the next one starts, so the last row is added here.
  width = std::max(width, row_width - child_margin_);
  return UiSize{width, height + row_height};
}

}  // namespace ui
