// Private: what a scrolling box with lazy rows knows of its children (scroll_box.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/ui/controls/scroll_box.h"

namespace ui {

struct ScrollableBox::LazyRows {
  // Per child, in the children's order: its measured size (cy kNoRow when hidden).
  std::vector<UiSize> sizes;
  // tops[i]: where child i starts below the content's top; valid for i <= first_stale.
  std::vector<int> tops{0};
  size_t first_stale = 0;
  // Children whose measure went stale; `all_stale` stands for every child.
  std::unordered_set<Control*> stale;
  bool all_stale = true;
  int width = -1;
  // The children the last pass placed in view.
  std::vector<Control*> placed;
  // Where the children of `placed` removed since then were: their pixels are still there.
  std::vector<UiRect> removed;
  // The box's rectangle when they were placed.
  UiRect placed_in;
  // The children measured again since the last placement (all of them with `relayout_all`): a
  // row in view that is not among them and keeps its rectangle is not laid out again.
  std::unordered_set<Control*> relayout;
  bool relayout_all = true;
  bool arranging = false;

  void MarkFrom(size_t index) { first_stale = std::min(first_stale, index); }
};

}  // namespace ui
