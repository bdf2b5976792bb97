// ScrollableBox with a row factory whose rows vary in height: each made row is measured at the
// list's width and keeps that height; rows never made stand at the factory's estimate. The view
// is anchored to the row at its top, so heights found above it and rows inserted above it move
// the content, not what the view shows.
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ui/controls/row_geometry.h"
#include "platform/ui/controls/scroll_box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/internal/made_rows.h"

namespace ui {

namespace {
// Rows made beyond the view on each side.
constexpr size_t kVaryingRowsMargin = 4;
constexpr int kVaryingRowsBarWidth = 8;
// Passes of measuring and placing again within one layout, at most: a made row measured other
// than its estimate moves the rows after it, which may bring other rows into view.
constexpr int kMeasureRounds = 4;
}  // namespace

std::pair<size_t, size_t> ScrollableBox::VaryingRowsToMake(int scroll_y, int view_height) const {
  const RowGeometry& g = *geometry_;
  const size_t count = g.tops.size() - 1;
  if (count == 0) return {0, 0};
  const int y = std::max(0, scroll_y - g.header);
  const size_t top = g.RowAt(y);
  const size_t bottom = g.RowAt(y + std::max(0, view_height - 1));
  const size_t first = top > kVaryingRowsMargin ? top - kVaryingRowsMargin : 0;
  const size_t last = std::min(count, bottom + 1 + kVaryingRowsMargin);
  return {first, last};
}

bool ScrollableBox::MeasureMadeRows(int view_height) {
  RowGeometry& g = *geometry_;
  bool changed = false;
  for (Control* item : items_) {
    const auto it = made_->index_of.find(item);
    if (it == made_->index_of.end() || it->second >= g.heights.size()) continue;
    const size_t index = it->second;
    if (g.heights[index] != RowGeometry::kUnmeasured && !made_->relayout.count(item)) continue;
    int height = 0;
    if (item->IsOwnVisible()) {
      const UiRect& m = item->GetMargin();
      height = item->EstimateSize(UiSize{std::max(0, g.width - m.left - m.right), view_height}).cy + m.top + m.bottom;
    }
    changed = g.Set(index, std::max(0, height)) || changed;
  }
  return changed;
}

void ScrollableBox::AnchorToScrollPos() {
  RowGeometry& g = *geometry_;
  if (g.tops.size() <= 1) {
    g.anchor.reset();
    return;
  }
  // In the header: anchored to the first row, above it.
  const size_t row = g.RowAt(std::max(0, scroll_pos_.cy - g.header));
  g.anchor = row;
  g.anchor_offset = scroll_pos_.cy - g.header - g.tops[row];
  g.anchor_header = g.header;
}

UiSize ScrollableBox::ArrangeVaryingRows(const UiRect& inner) {
  MadeRows& made = *made_;
  RowGeometry& g = *geometry_;
  view_height_ = inner.GetHeight();
  made.last_view_height = view_height_;
  const int bar = DpiManager::GetInstance()->ScaleInt(kVaryingRowsBarWidth);
  const int gap = layout_->GetChildMargin();
  const bool to_end = end_at_next_arrange_;
  end_at_next_arrange_ = false;
  bool with_bar = scroll_bar_enabled_ && g.had_bar;
  UiRect view = inner;
  int content = 0;
  // The box's own children stand above the rows, as a plain list stacks them.
  auto measure_header = [&] {
    g.header = 0;
    for (Control* item : items_) {
      if (made.index_of.count(item) || !item->IsOwnVisible()) continue;
      const UiRect& m = item->GetMargin();
      g.header += item->EstimateSize(UiSize{std::max(0, view.GetWidth() - m.left - m.right), view.GetHeight()}).cy +
                  m.top + m.bottom + gap;
    }
  };
  // The range and position the heights known now give.
  auto take_heights = [&] {
    measure_header();
    g.UpdateTops(*made.factory, view.GetWidth(), gap);
    content = g.ContentHeight();
    scroll_range_ = UiSize{0, std::max(0, content - view.GetHeight())};
    if (to_end) scroll_pos_.cy = scroll_range_.cy;
    else if (g.anchor) scroll_pos_.cy = g.anchor_header + g.tops[*g.anchor] + g.anchor_offset;
    scroll_pos_.cy = std::clamp(scroll_pos_.cy, 0, scroll_range_.cy);
  };
  for (int round = 0; round < kMeasureRounds; ++round) {
    view = inner;
    if (with_bar) view.right = std::max(view.left, view.right - bar);
    take_heights();
    const auto [first, last] = VaryingRowsToMake(scroll_pos_.cy, view.GetHeight());
    MakeRowRange(first, last);
    const bool measured = MeasureMadeRows(view.GetHeight());
    const bool needs_bar = scroll_bar_enabled_ && content > view.GetHeight();
    if (!measured && needs_bar == with_bar) break;
    if (needs_bar != with_bar) with_bar = needs_bar;
    // Where the view stands now, in case the new heights took its row out of range.
    if (!to_end && !g.anchor) AnchorToScrollPos();
  }
  g.had_bar = with_bar;
  // The last round's measures count for the range and place (at the width the bar leaves, the
  // made rows measured at it when the rounds ran out on a bar that came or went).
  view = inner;
  if (with_bar) view.right = std::max(view.left, view.right - bar);
  take_heights();
  if (MeasureMadeRows(view.GetHeight())) take_heights();
  AnchorToScrollPos();

  // Where each control goes: the box's own children above the rows, then the rows; spares aside.
  std::vector<std::pair<Control*, UiRect>> places;
  std::vector<Control*> spares;
  int header_top = view.top - scroll_pos_.cy;
  for (Control* item : items_) {
    const auto it = made.index_of.find(item);
    if (it == made.index_of.end()) {
      if (!item->IsOwnVisible()) continue;
      const UiRect& m = item->GetMargin();
      const int height = item->EstimateSize(UiSize{std::max(0, view.GetWidth() - m.left - m.right), view.GetHeight()}).cy;
      places.emplace_back(item, UiRect{view.left + m.left, header_top + m.top,
                                       std::max(view.left + m.left, view.right - m.right), header_top + m.top + height});
      header_top += m.top + height + m.bottom + gap;
    } else if (it->second >= g.tops.size() - 1) {
      spares.push_back(item);
    } else {
      const size_t index = it->second;
      places.emplace_back(item, MadeRowRect(item, view, view.top - scroll_pos_.cy + g.header + g.tops[index],
                                            g.RowHeight(index)));
    }
  }
  // Where the rows in view only moved, their pixels move with them and what placing them would
  // repaint is left out.
  const MovedPixels moved = MoveVaryingRowPixels(places, view);
  BeforePlacingMoved(moved);
  // Taken out first: a row asking for a layout while this pass places it is laid out (and
  // measured) next pass.
  const std::unordered_set<const Control*> relayout = std::move(made.relayout);
  made.relayout.clear();
  made.placed.clear();
  made.removed.clear();
  for (const auto& [item, rc] : places) {
    const auto it = made.index_of.find(item);
    if (it == made.index_of.end()) item->SetPos(rc);
    else PlaceMadeRow(item, rc, relayout.count(item) > 0);
    made.placed[item] = it == made.index_of.end() ? MadeRows::kOwnChild : it->second;
  }
  for (Control* item : spares) {
    if (!item->IsParked()) item->Park(view);
  }
  AfterPlacingMoved(moved);
  made.placed_in = GetPos();
  UpdateScrollBar(inner);
  return UiSize{view.GetWidth(), content};
}

}  // namespace ui
