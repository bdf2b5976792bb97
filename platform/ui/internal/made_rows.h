// Private: what a scrolling box with a row factory knows of the rows it made.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/controls/row_factory.h"

namespace ui {

struct ScrollableBox::MadeRows {
  std::unique_ptr<RowFactory> factory;
  // The row each made control shows.
  std::unordered_map<const Control*, size_t> index_of;
  // Rows whose content changed since they were filled; `all_stale` stands for every row.
  std::unordered_set<size_t> stale;
  bool all_stale = true;
  // Made rows that asked for a layout since the last pass placed them: a row not among them
  // that keeps its rectangle is not laid out (nor its text measured) again.
  std::unordered_set<const Control*> relayout;
  // The view's height at the last pass (rows made ahead for a list filled while it hides).
  int last_view_height = 0;
  // A hidden box's rows are to be made once the current changes are over.
  bool hidden_make_pending = false;
};

}  // namespace ui
