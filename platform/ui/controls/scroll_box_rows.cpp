// ScrollableBox with a row factory: only the rows in view and a margin exist as controls.
#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/ui/controls/row_geometry.h"
#include "platform/ui/controls/scroll_box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/internal/made_rows.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {
// Rows made beyond the view on each side, at least: a wheel step or a page shows rows that are
// already made and filled.
constexpr size_t kMadeRowsMargin = 4;
constexpr int kMadeRowsBarWidth = 8;
// Made rows kept aside per kind, for rows of several kinds.
constexpr size_t kSpareRowsPerKind = 2;

size_t MarginRows(int view_height, int row_height) {
  return std::max(kMadeRowsMargin, static_cast<size_t>(std::max(0, view_height) / row_height / 2));
}

struct RowRange {
  size_t first = 0;
  size_t last = 0;
};

// The rows to have made for a view scrolled to `scroll_y`: those in view and a margin on each
// side, always as many (but for a short list), so scrolling near either end moves rows from
// one side to the other rather than dropping rows there and making them again further on.
RowRange RowsToMake(size_t count, int scroll_y, int view_height, int row_height) {
  const size_t margin = MarginRows(view_height, row_height);
  const size_t in_view = static_cast<size_t>((std::max(0, view_height) + row_height - 1) / row_height) + 1;
  const size_t total = in_view + 2 * margin;
  const size_t top = static_cast<size_t>(std::max(0, scroll_y) / row_height);
  RowRange range;
  range.first = std::min(count, top > margin ? top - margin : 0);
  range.last = std::min(count, range.first + total);
  range.first = range.last > total ? range.last - total : 0;
  return range;
}
}  // namespace

void ScrollableBox::SetRowFactory(std::unique_ptr<RowFactory> factory) {
  // The old factory is taken out of the box first: emptying the box may run a pass, which
  // would make its rows again, unknown to the new one. It lives on until its rows are gone
  // (a row may hold on to what made it).
  const std::unique_ptr<MadeRows> old = std::move(made_);
  RemoveAll();
  geometry_.reset();
  if (!factory) {
    FollowOwnLook();
    Arrange();
    return;
  }
  lazy_.reset();
  made_ = std::make_unique<MadeRows>();
  made_->factory = std::move(factory);
  geometry_ = std::make_unique<RowGeometry>();
  geometry_->varying = made_->factory->HasVaryingHeights();
  geometry_->ForgetAll(made_->factory->GetRowCount());
  FollowOwnLook();
  Arrange();
}

RowFactory* ScrollableBox::GetRowFactory() const { return made_ ? made_->factory.get() : nullptr; }

void ScrollableBox::RowsChanged() {
  if (!made_) return;
  // What the rows hold is unknown: each is measured again when made.
  geometry_->ForgetAll(made_->factory->GetRowCount());
  RowsNeedFilling();
}

void ScrollableBox::RowsNeedFilling() {
  made_->all_stale = true;
  made_->stale.clear();
  // Rows past a count that shrank are gone.
  const size_t count = made_->factory->GetRowCount();
  OnRowsRenumbered([count](size_t index) { return index < count ? std::optional<size_t>(index) : std::nullopt; });
  // Many changes in a row (a thousand members entering) make and fill the rows once.
  if (IsVisible() && !GetPos().IsEmpty()) {
    Arrange();
    return;
  }
  // No pass places the rows while the box hides: the rows its view showed last are made soon
  // anyway, so a page shown later has them (a hidden tab's list filled by a late reply). They
  // are made by a posted task, not a timer, which would wait while posted tasks keep coming.
  if (made_->hidden_make_pending) return;
  made_->hidden_make_pending = true;
  QMetaObject::invokeMethod(host(), ToWeakCallback([this] { MakeRowsWhileHidden(); }), Qt::QueuedConnection);
}

void ScrollableBox::RenumberRows(const RowRenumbering& new_index_of, bool geometry_renumbered) {
  for (auto& [row, index] : made_->index_of) {
    if (index == SIZE_MAX) continue;
    index = new_index_of(index).value_or(SIZE_MAX);
  }
  // What the last pass placed follows its row too; a control whose row is gone shows it no more.
  for (auto it = made_->placed.begin(); it != made_->placed.end();) {
    const std::optional<size_t> to =
        it->second == MadeRows::kOwnChild ? std::optional<size_t>(MadeRows::kOwnChild) : new_index_of(it->second);
    if (to) {
      it->second = *to;
      ++it;
    } else {
      made_->removed.push_back(it->first->GetPos());
      it = made_->placed.erase(it);
    }
  }
  if (!geometry_renumbered) geometry_->Renumber(new_index_of, made_->factory->GetRowCount());
  OnRowsRenumbered(new_index_of);
  RowsNeedFilling();
}

void ScrollableBox::RowsMoved(const std::vector<std::optional<size_t>>& new_index_of) {
  if (!made_) return;
  RenumberRows([&new_index_of](size_t index) {
    return index < new_index_of.size() ? new_index_of[index] : std::nullopt;
  });
}

void ScrollableBox::RowInserted(size_t inserted) { RowsInserted(inserted, 1); }

void ScrollableBox::RowsInserted(size_t inserted, size_t count) {
  if (!made_ || count == 0) return;
  // The measures move over in one go (a page of history on top of ten thousand rows).
  geometry_->Insert(inserted, count);
  RenumberRows([inserted, count](size_t index) { return std::optional<size_t>(index >= inserted ? index + count : index); },
               true);
}

void ScrollableBox::RowRemoved(size_t removed) {
  if (!made_) return;
  RenumberRows([removed](size_t index) {
    if (index == removed) return std::optional<size_t>();
    return std::optional<size_t>(index > removed ? index - 1 : index);
  });
}

void ScrollableBox::MakeRowsWhileHidden() {
  if (!made_ || !made_->hidden_make_pending) return;
  made_->hidden_make_pending = false;
  if (IsVisible() && !GetPos().IsEmpty()) return;  // shown meanwhile: the pass makes them
  const int row_height = std::max(1, made_->factory->GetRowHeight());
  const size_t count = made_->factory->GetRowCount();
  const int view = made_->last_view_height > 0 ? made_->last_view_height
                                                 : (GetWindow() ? GetWindow()->GetClientRect().GetHeight() : 0);
  if (geometry_->varying) {
    // At the width the last pass measured at; no width known yet: the estimates place them.
    geometry_->UpdateTops(*made_->factory, geometry_->width, layout_->GetChildMargin());
    const auto [first, last] = VaryingRowsToMake(scroll_pos_.cy, view);
    MakeRowRange(first, last);
  } else {
    const RowRange range = RowsToMake(count, scroll_pos_.cy, view, row_height);
    MakeRowRange(range.first, range.last);
  }
  Arrange();
}

void ScrollableBox::RowChanged(size_t index) {
  if (!made_) return;
  if (Control* row = GetRowControl(index)) FillMadeRow(row, index);
  if (!geometry_->varying) return;
  // Measured again by the next pass, made or not.
  geometry_->Forget(index);
  Arrange();
}

Control* ScrollableBox::GetRowControl(size_t index) const {
  if (!made_) return nullptr;
  for (const auto& [row, shown] : made_->index_of) {
    if (shown == index) return const_cast<Control*>(row);
  }
  return nullptr;
}

int ScrollableBox::GetRowIndex(const Control* row) const {
  if (!made_) return -1;
  const auto it = made_->index_of.find(row);
  return it == made_->index_of.end() ? -1 : static_cast<int>(it->second);
}

void ScrollableBox::EnsureRowVisible(size_t index) {
  if (!made_ || index >= made_->factory->GetRowCount()) return;
  if (GetWindow()) GetWindow()->ArrangeNow();
  if (geometry_->varying) {
    // Made there, the row may turn out of another height than its estimate: placed again once.
    for (int round = 0; round < 2; ++round) {
      if (index + 1 >= geometry_->tops.size()) return;
      const int top = GetRowTop(index);
      const int bottom = top + GetRowHeightAt(index);
      if (top < scroll_pos_.cy) SetScrollPosY(top);
      else if (bottom > scroll_pos_.cy + view_height_) SetScrollPosY(std::min(top, bottom - view_height_));
      else return;
    }
    return;
  }
  const int row_height = std::max(1, made_->factory->GetRowHeight());
  const int top = static_cast<int>(index) * row_height;
  if (top < scroll_pos_.cy) SetScrollPosY(top);
  else if (top + row_height > scroll_pos_.cy + view_height_) SetScrollPosY(top + row_height - view_height_);
}

int ScrollableBox::GetRowTop(size_t index) const {
  if (!made_) return 0;
  if (!geometry_->varying) return static_cast<int>(index) * std::max(1, made_->factory->GetRowHeight());
  return geometry_->header + (index < geometry_->tops.size() ? geometry_->tops[index] : geometry_->tops.back());
}

int ScrollableBox::GetRowHeightAt(size_t index) const {
  if (!made_) return 0;
  if (!geometry_->varying) return std::max(1, made_->factory->GetRowHeight());
  return index + 1 < geometry_->tops.size() ? geometry_->RowHeight(index) : 0;
}

void ScrollableBox::FillMadeRow(Control* row, size_t index) {
  // What a fill changes of the row's layout asks for a layout itself (OnChildChanged): a row
  // filled with what it showed, or with text in parts of a fixed size, is not laid out again.
  // A row of varying height is measured again once filled.
  geometry_->Forget(index);
  made_->factory->FillRow(row, index);
  OnRowFilled(row, index);
}

void ScrollableBox::MakeRowRange(size_t first, size_t last) {
  MadeRows& made = *made_;
  RowFactory& factory = *made.factory;
  // Rows that already show a row of the range, as the kind that row is, keep it (filled again
  // only when it changed); the others show the range's missing rows of their kind, or go.
  std::vector<Control*> by_row(last > first ? last - first : 0, nullptr);
  std::map<int, std::vector<Control*>> spare;
  for (Control* item : items_) {
    const auto it = made.index_of.find(item);
    if (it == made.index_of.end()) continue;  // not a made row: left alone
    const size_t index = it->second;
    const int kind = geometry_->kind_of[item];
    if (index >= first && index < last && !by_row[index - first] && factory.GetRowKind(index) == kind) {
      by_row[index - first] = item;
      if (made.all_stale || made.stale.count(index)) FillMadeRow(item, index);
    } else {
      spare[kind].push_back(item);
    }
  }
  for (size_t i = 0; i < by_row.size(); ++i) {
    if (by_row[i]) continue;
    const int kind = factory.GetRowKind(first + i);
    Control* row = nullptr;
    if (std::vector<Control*>& same = spare[kind]; !same.empty()) {
      row = same.back();
      same.pop_back();
    } else {
      row = factory.MakeRowOfKind(kind);
      if (!row) continue;
      Box::AddAt(row, items_.size());
      geometry_->kind_of[row] = kind;
    }
    made.index_of[row] = first + i;
    by_row[i] = row;
    FillMadeRow(row, first + i);
  }
  for (auto& [kind, rows] : spare) {
    // Rows of several kinds: a few spares of each stay (parked, showing nothing), so a view
    // whose mix of kinds changes by a row as it scrolls reuses them rather than making rows.
    if (geometry_->varying) {
      const size_t kept = std::min(rows.size(), kSpareRowsPerKind);
      for (size_t i = 0; i < kept; ++i) {
        made.index_of[rows.back()] = SIZE_MAX;
        rows.pop_back();
      }
    }
    for (Control* gone : rows) {
      made.Unplace(gone);
      made.index_of.erase(gone);
      made.relayout.erase(gone);
      geometry_->kind_of.erase(gone);
      if (window_) window_->OnControlRemoved(gone);
      items_.erase(std::find(items_.begin(), items_.end(), gone));
      delete gone;
    }
  }
  // The children in the rows' order, top to bottom.
  std::vector<Control*> others;
  for (Control* item : items_) {
    if (!made.index_of.count(item)) others.push_back(item);
  }
  std::vector<Control*> kept;  // the spares kept aside, after the rows
  for (Control* item : items_) {
    const auto it = made.index_of.find(item);
    if (it != made.index_of.end() && it->second == SIZE_MAX) kept.push_back(item);
  }
  items_.clear();
  // Rows of varying height have the box's own children above them (a header).
  if (geometry_->varying) items_ = others;
  for (Control* row : by_row) {
    if (row) items_.push_back(row);
  }
  items_.insert(items_.end(), kept.begin(), kept.end());
  if (!geometry_->varying) items_.insert(items_.end(), others.begin(), others.end());
  made.stale.clear();
  made.all_stale = false;
}

UiRect ScrollableBox::MadeRowRect(const Control* row, const UiRect& view, int row_top, int row_height) {
  const UiRect& m = row->GetMargin();
  return UiRect{view.left + m.left, row_top + m.top, std::max(view.left + m.left, view.right - m.right),
                std::max(row_top + m.top, row_top + row_height - m.bottom)};
}

void ScrollableBox::PlaceMadeRow(Control* row, const UiRect& rc, bool relayout) {
  // A row left on its row, in its place, with nothing changed inside keeps its layout (a tab
  // shown again, a pass for a change elsewhere in the window).
  if (row->GetPos() == rc && !row->IsParked() && !relayout) return;
  row->SetPos(rc);
}

UiSize ScrollableBox::ArrangeMadeRows(const UiRect& inner) {
  MadeRows& made = *made_;
  view_height_ = inner.GetHeight();
  made.last_view_height = view_height_;
  UiRect view = inner;
  const size_t count = made.factory->GetRowCount();
  const int row_height = std::max(1, made.factory->GetRowHeight());
  const int content = static_cast<int>(std::min<size_t>(count * static_cast<size_t>(row_height), INT_MAX / 2));
  if (scroll_bar_enabled_ && content > view.GetHeight()) {
    view.right = std::max(view.left, view.right - DpiManager::GetInstance()->ScaleInt(kMadeRowsBarWidth));
  }
  scroll_range_ = UiSize{0, std::max(0, content - view.GetHeight())};
  TakeScrollPosAfterRange();
  const RowRange range = RowsToMake(count, scroll_pos_.cy, view.GetHeight(), row_height);
  MakeRowRange(range.first, range.last);
  // Taken out first: a row asking for a layout while this pass places it is laid out next pass.
  const std::unordered_set<const Control*> relayout = std::move(made.relayout);
  made.relayout.clear();
  for (Control* item : items_) {
    const auto it = made.index_of.find(item);
    if (it == made.index_of.end()) {
      item->Park(view);
      continue;
    }
    const int top = view.top - scroll_pos_.cy + static_cast<int>(it->second) * row_height;
    PlaceMadeRow(item, MadeRowRect(item, view, top, row_height), relayout.count(item) > 0);
  }
  UpdateScrollBar(inner);
  return UiSize{view.GetWidth(), content};
}

}  // namespace ui
