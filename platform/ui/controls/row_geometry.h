// Private to ui::ScrollableBox: what a box with a row factory knows of its rows beyond the
// controls it made: the kind each made control was made for and, for rows of varying height,
// each row's measured height, the rows' tops and the row the view is anchored to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls/row_factory.h"
#include "platform/ui/controls/scroll_box.h"

namespace ui {

struct ScrollableBox::RowGeometry {
  // The kind each made control was made for.
  std::unordered_map<const Control*, int> kind_of;

  // Varying heights only.
  bool varying = false;
  // Per row: its height measured at `width` (margins included), or kUnmeasured.
  static constexpr int kUnmeasured = -1;
  std::vector<int> heights;
  // Per row: the factory's estimate at `width`, or kUnmeasured until asked for.
  std::vector<int> estimates;
  // tops[i]: where row i starts below the content's top (count + 1 entries; the last is the
  // content's height plus one gap); valid up to `first_stale_top`.
  std::vector<int> tops{0};
  size_t first_stale_top = 0;
  int width = -1;
  int gap = 0;
  // The height of the box's own children above the rows (a header such as a load-more cell),
  // their gap included: the rows start there.
  int header = 0;
  // The row at the view's top and how far below its top the view starts; none: the scroll
  // position is taken as it is (set by the owner).
  std::optional<size_t> anchor;
  int anchor_offset = 0;
  // The header's height when anchored: a header that changes moves the rows, as in a plain list.
  int anchor_header = 0;
  bool had_bar = false;

  // Makes the rows `count`, forgetting every measure (content unknown).
  void ForgetAll(size_t count) {
    heights.assign(count, kUnmeasured);
    estimates.assign(count, kUnmeasured);
    first_stale_top = 0;
  }
  void Forget(size_t index) {
    if (index >= heights.size()) return;
    heights[index] = kUnmeasured;
    estimates[index] = kUnmeasured;
    first_stale_top = std::min(first_stale_top, index);
  }
  // `count` rows inserted at `index`, not measured yet.
  void Insert(size_t index, size_t count) {
    index = std::min(index, heights.size());
    heights.insert(heights.begin() + static_cast<std::ptrdiff_t>(index), count, kUnmeasured);
    estimates.insert(estimates.begin() + static_cast<std::ptrdiff_t>(index), count, kUnmeasured);
    first_stale_top = std::min(first_stale_top, index);
    if (anchor && *anchor >= index) *anchor += count;
  }
  // A measured height; true when it changed what the rows' tops were built from.
  bool Set(size_t index, int height) {
    if (index >= heights.size() || heights[index] == height) return false;
    heights[index] = height;
    first_stale_top = std::min(first_stale_top, index);
    return true;
  }
  // The measures follow their rows to their new places; the anchor too.
  void Renumber(const std::function<std::optional<size_t>(size_t)>& new_index_of, size_t count) {
    std::vector<int> moved(count, kUnmeasured);
    std::vector<int> moved_estimates(count, kUnmeasured);
    for (size_t i = 0; i < heights.size(); ++i) {
      if (heights[i] == kUnmeasured && estimates[i] == kUnmeasured) continue;
      if (const std::optional<size_t> to = new_index_of(i); to && *to < count) {
        moved[*to] = heights[i];
        moved_estimates[*to] = estimates[i];
      }
    }
    heights = std::move(moved);
    estimates = std::move(moved_estimates);
    first_stale_top = 0;
    if (anchor) {
      anchor = new_index_of(*anchor);
      if (anchor && *anchor >= count) anchor.reset();
    }
  }
  // Brings the tops up to date for rows `width` wide: a new width forgets every measure.
  void UpdateTops(const RowFactory& factory, int new_width, int new_gap) {
    const size_t count = factory.GetRowCount();
    if (heights.size() != count) ForgetAll(count);  // never expected: measure again, misplace nothing
    if (new_width != width || new_gap != gap) {
      width = new_width;
      gap = new_gap;
      ForgetAll(count);
    }
    tops.resize(count + 1);
    for (size_t i = first_stale_top; i < count; ++i) {
      if (heights[i] == kUnmeasured && estimates[i] == kUnmeasured) estimates[i] = factory.EstimateRowHeight(i, width);
      const int height = heights[i] != kUnmeasured ? heights[i] : estimates[i];
      tops[i + 1] = tops[i] + std::max(0, height) + (height > 0 ? gap : 0);
    }
    first_stale_top = count;
  }
  int ContentHeight() const { return std::max(0, header + tops.back() - gap); }
  // The row holding the point `y` below the content's top (the last for a point past the end).
  size_t RowAt(int y) const {
    const size_t count = tops.size() - 1;
    if (count == 0) return 0;
    const auto it = std::upper_bound(tops.begin() + 1, tops.end(), y);
    return std::min(count - 1, static_cast<size_t>(it - (tops.begin() + 1)));
  }
  int RowHeight(size_t index) const { return tops[index + 1] - tops[index] - (tops[index + 1] > tops[index] ? gap : 0); }
};

}  // namespace ui
