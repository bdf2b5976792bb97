// Private: what a scrolling box with a row factory knows of the rows it made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

  // Rows of varying height: the controls the last pass placed, each with the row it showed
  // then (kOwnChild for the box's own children), and the box's rectangle then; where those
  // removed since were (their pixels are still there). A scroll moves what they painted.
  static constexpr size_t kOwnChild = SIZE_MAX;
  std::unordered_map<const Control*, size_t> placed;
  std::vector<UiRect> removed;
  UiRect placed_in;

  // A placed control leaves the box or stops showing its row.
  void Unplace(const Control* row) {
    if (placed.erase(row) > 0) removed.push_back(row->GetPos());
  }
};

}  // namespace ui
