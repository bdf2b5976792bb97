#include "platform/ui/controls/scroll_box.h"

#include <QScrollBar>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/ui/controls/row_geometry.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/internal/banded_scroll_bar.h"
#include "platform/ui/internal/lazy_rows.h"
#include "platform/ui/internal/made_rows.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {
constexpr int kScrollBarWidth = 8;
// Height of a row that takes no room (hidden).
constexpr int kNoRow = -1;

// Empties a set of rows. clear() wipes every bucket, and a set keeps the buckets it grew to
// (five hundred rows added between two passes): a big one is let go instead, so a pass that
// saw one changed row costs the same after a burst as before it.
void ClearRows(std::unordered_set<Control*>& rows) {
  if (rows.bucket_count() > 64) rows = std::unordered_set<Control*>();
  else rows.clear();
}

// Moves a control and everything inside it by (dx, dy) as they are: a layout puts a box's
// children in the same places relative to it wherever it stands, so a row that only moves
// need not be laid out again. Each is placed as a pass places it (its widget, what it paints),
// without its box arranging its children, and the widgets inside each box are synced as the
// walk reaches them, every ancestor already at its new place. What is parked stays parked, for
// its list to place.
void MoveTree(Control* control, int dx, int dy) {
  if (control->IsParked()) return;
  UiRect rc = control->GetPos();
  rc.Offset(dx, dy);
  control->PlaceLeavingInside(rc);
  if (Box* box = control->priv()->box) {
    for (Control* item : box->GetItems()) MoveTree(item, dx, dy);
  }
}

// A row's size for a list `width` wide (its margins included; cy kNoRow when hidden).
UiSize MeasureRow(Control* item, int width, int view_height) {
  if (!item->IsOwnVisible()) return UiSize{0, kNoRow};
  const UiRect& m = item->GetMargin();
  UiSize size = item->EstimateSize(UiSize{std::max(0, width - m.left - m.right), view_height});
  size.cy += m.top + m.bottom;
  return size;
}

}  // namespace

ScrollableBox::ScrollableBox(Layout* layout) : Box(layout ? layout : new VLayout) {
  // A widget without a control of its own: paints nothing and passes the mouse on to the window
  // as the controls' widgets do.
  rows_widget_ = MakeRowsWidget();
  rows_widget_->setParent(host());
  rows_widget_->show();  // with the box's widget
  bar_ = new internal::BandedScrollBar(host());
  bar_->hide();
  QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) {
    if (value != scroll_pos_.cy) SetScrollPosY(value);
  });
}

ScrollableBox::~ScrollableBox() {
  // The rows go before the factory that made them: a row may hold on to it.
  DeleteItems();
}

std::wstring ScrollableBox::GetType() const { return L"ScrollableBox"; }

void ScrollableBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"vscrollbar") EnableScrollBar(skin::ParseBool(value));
  else if (name == L"lazyrows") SetLazyRows(skin::ParseBool(value));
  else if (name == L"scrollstep") SetScrollStep(skin::ParseInt(value, 30));
  else Box::SetAttribute(name, value);
}

void ScrollableBox::EnableScrollBar(bool enable) {
  scroll_bar_enabled_ = enable;
  Arrange();
}

void ScrollableBox::SetLazyRows(bool lazy) {
  if (lazy == IsLazyRows() || made_) return;
  if (lazy) {
    lazy_ = std::make_unique<LazyRows>();
    lazy_->sizes.assign(items_.size(), UiSize{0, kNoRow});
  } else {
    lazy_.reset();
  }
  FollowOwnLook();
  Arrange();
}

bool ScrollableBox::AddAt(Control* control, size_t index) {
  index = std::min(index, items_.size());
  if (lazy_) {
    lazy_->arranging = true;  // joining the tree asks for layouts: not a change yet
    // Out of view until a pass places it: its widgets join the tree hidden.
    if (control) control->Park(GetPos());
  }
  const bool added = Box::AddAt(control, index);
  if (!lazy_) return added;
  lazy_->arranging = false;
  if (!added) return false;
  lazy_->sizes.insert(lazy_->sizes.begin() + static_cast<long>(index), UiSize{0, kNoRow});
  lazy_->stale.insert(control);
  lazy_->MarkFrom(index);
  return true;
}

bool ScrollableBox::RemoveAt(size_t index) {
  if (made_ && index < items_.size()) {
    made_->Unplace(items_[index]);
    made_->index_of.erase(items_[index]);
    geometry_->kind_of.erase(items_[index]);
  }
  if (lazy_ && index < items_.size()) {
    Control* control = items_[index];
    lazy_->stale.erase(control);
    lazy_->relayout.erase(control);
    if (std::erase(lazy_->placed, control) > 0) lazy_->removed.push_back(control->GetPos());
    // A parked row shows nothing, but what it holds still has where it was painted before it
    // was parked: leaving, it would ask for that to be painted again.
    else if (control->IsParked()) QuietRepaints({control}, true);
    lazy_->sizes.erase(lazy_->sizes.begin() + static_cast<long>(index));
    lazy_->MarkFrom(index);
  }
  return Box::RemoveAt(index);
}

void ScrollableBox::OnChildChanged(Control* child) {
  if (made_) made_->relayout.insert(child);
  if (!lazy_ || lazy_->arranging || lazy_->all_stale) return;
  lazy_->stale.insert(child);
}

void ScrollableBox::MeasureAhead(Control* row) {
  if (!lazy_ || lazy_->width < 0 || !row || row->GetParent() != this || !IsVisible()) return;
  MeasureRow(row, lazy_->width, view_height_);
}

void ScrollableBox::OnItemsReordered() {
  if (!lazy_) return;
  lazy_->all_stale = true;
  lazy_->first_stale = 0;
}

void ScrollableBox::MeasureLazyRows(int width, int view_height) {
  LazyRows& rows = *lazy_;
  const size_t count = items_.size();
  if (rows.sizes.size() != count) {  // never expected; measure everything rather than misplace
    rows.sizes.assign(count, UiSize{0, kNoRow});
    rows.all_stale = true;
  }
  if (width != rows.width) rows.all_stale = true;
  rows.width = width;
  auto measure = [&](size_t i) {
    const UiSize size = MeasureRow(items_[i], width, view_height);
    if (size.cx != rows.sizes[i].cx || size.cy != rows.sizes[i].cy) {
      rows.sizes[i] = size;
      rows.MarkFrom(i);
    }
  };
  if (rows.all_stale || rows.stale.size() * 8 > count) {
    for (size_t i = 0; i < count; ++i) {
      if (rows.all_stale || rows.stale.count(items_[i])) measure(i);
    }
  } else {
    // Few changed rows, mostly the newest: look for each from the end.
    for (Control* item : rows.stale) {
      auto it = std::find(items_.rbegin(), items_.rend(), item);
      if (it != items_.rend()) measure(static_cast<size_t>(items_.rend() - it - 1));
    }
  }
  if (rows.all_stale) {
    rows.relayout_all = true;
  } else {
    rows.relayout.merge(rows.stale);
  }
  ClearRows(rows.stale);
  rows.all_stale = false;
  rows.tops.resize(count + 1);
  const int margin = layout_->GetChildMargin();
  for (size_t i = rows.first_stale; i < count; ++i) {
    const int height = rows.sizes[i].cy;
    rows.tops[i + 1] = rows.tops[i] + (height == kNoRow ? 0 : height + margin);
  }
  rows.first_stale = count;
}

UiRect ScrollableBox::LazyRowRect(size_t index, const UiRect& view, int scroll_y) const {
  const UiRect& m = items_[index]->GetMargin();
  const UiSize& size = lazy_->sizes[index];
  const int top = view.top - scroll_y + lazy_->tops[index] + m.top;
  const int left = view.left + m.left;
  const int width = std::min(size.cx, std::max(0, view.GetWidth() - m.left - m.right));
  return UiRect{left, top, left + width, top + std::max(0, size.cy - m.top - m.bottom)};
}

UiSize ScrollableBox::ArrangeLazyRows(const UiRect& inner) {
  LazyRows& rows = *lazy_;
  rows.arranging = true;
  view_height_ = inner.GetHeight();
  UiRect view = inner;
  const int bar = DpiManager::GetInstance()->ScaleInt(kScrollBarWidth);
  auto content_height = [&] {
    const int total = rows.tops.back();
    return total > 0 ? total - layout_->GetChildMargin() : 0;
  };
  // Measure at the width the bar leaves when the content was taller than the view last time;
  // measure again only when that guess turns out wrong.
  const bool had_bar = scroll_bar_enabled_ && scroll_range_.cy > 0;
  if (had_bar) view.right = std::max(view.left, view.right - bar);
  MeasureLazyRows(view.GetWidth(), view.GetHeight());
  const bool needs_bar = scroll_bar_enabled_ && content_height() > view.GetHeight();
  if (needs_bar != had_bar) {
    view = inner;
    if (needs_bar) view.right = std::max(view.left, view.right - bar);
    MeasureLazyRows(view.GetWidth(), view.GetHeight());
  }
  const int content = content_height();
  scroll_range_ = UiSize{0, std::max(0, content - view.GetHeight())};
  TakeScrollPosAfterRange();

  // The rows in view: from the first whose bottom is below the view's top to the last whose
  // top is above its bottom.
  const size_t count = items_.size();
  const auto tops_begin = rows.tops.begin() + 1;
  size_t first = static_cast<size_t>(std::upper_bound(tops_begin, tops_begin + static_cast<long>(count),
                                                      scroll_pos_.cy) - tops_begin);
  std::vector<std::pair<Control*, UiRect>> targets;
  for (size_t i = first; i < count && rows.tops[i] < scroll_pos_.cy + view.GetHeight(); ++i) {
    if (rows.sizes[i].cy != kNoRow) targets.emplace_back(items_[i], LazyRowRect(i, view, scroll_pos_.cy));
  }
  // Where the rows in view only moved, their pixels move with them and what placing them would
  // repaint is left out.
  const MovedPixels moved = MoveLazyRowPixels(targets, view);
  BeforePlacingMoved(moved);
  std::vector<Control*> placed;
  for (const auto& [item, rc] : targets) {
    // A row with nothing changed inside keeps its layout: where it stays it is left alone (a
    // drain adding rows below would otherwise lay out every row in view again on every pass),
    // and where it only moves (the list kept at its end) it moves as it is.
    const bool kept = !item->IsParked() && !rows.relayout_all && !rows.relayout.count(item);
    const UiRect& was = item->GetPos();
    if (!kept) {
      item->SetPos(rc);
    } else if (was.GetWidth() == rc.GetWidth() && was.GetHeight() == rc.GetHeight()) {
      if (!(was == rc)) MoveTree(item, rc.left - was.left, rc.top - was.top);
    } else {
      item->SetPos(rc);
    }
    placed.push_back(item);
  }
  ClearRows(rows.relayout);
  rows.relayout_all = false;
  rows.removed.clear();
  for (Control* gone : rows.placed) {
    if (std::find(placed.begin(), placed.end(), gone) == placed.end()) {
      gone->Park(view);
    }
  }
  AfterPlacingMoved(moved);
  rows.placed = std::move(placed);
  rows.placed_in = GetPos();
  rows.arranging = false;
  UpdateScrollBar(inner);
  return UiSize{view.GetWidth(), content};
}

UiSize ScrollableBox::ArrangeItems(const UiRect& inner) {
  rows_widget_->setGeometry(0, 0, GetPos().GetWidth(), GetPos().GetHeight());
  if (made_) return geometry_->varying ? ArrangeVaryingRows(inner) : ArrangeMadeRows(inner);
  if (lazy_) return ArrangeLazyRows(inner);
  view_height_ = inner.GetHeight();
  UiRect view = inner;
  UiSize content = layout_->AjustSizeByChild(items_, UiSize{view.GetWidth(), view.GetHeight()});
  const int bar = DpiManager::GetInstance()->ScaleInt(kScrollBarWidth);
  if (scroll_bar_enabled_ && content.cy > view.GetHeight()) {
    view.right = std::max(view.left, view.right - bar);
    content = layout_->AjustSizeByChild(items_, UiSize{view.GetWidth(), view.GetHeight()});
  }
  scroll_range_ = UiSize{0, std::max(0, content.cy - view.GetHeight())};
  TakeScrollPosAfterRange();
  UiRect area{view.left, view.top - scroll_pos_.cy, view.right,
              view.top - scroll_pos_.cy + std::max(content.cy, view.GetHeight())};
  UiSize used = layout_->ArrangeChild(items_, area);
  UpdateScrollBar(inner);
  return used;
}

void ScrollableBox::TakeScrollPosAfterRange() {
  if (end_at_next_arrange_) scroll_pos_.cy = scroll_range_.cy;
  end_at_next_arrange_ = false;
  scroll_pos_.cy = std::clamp(scroll_pos_.cy, 0, scroll_range_.cy);
}

void ScrollableBox::UpdateScrollBar(const UiRect& inner) {
  QScrollBar* bar = bar_;
  if (!scroll_bar_enabled_ || scroll_range_.cy <= 0) {
    bar->hide();
    return;
  }
  const int width = DpiManager::GetInstance()->ScaleInt(kScrollBarWidth);
  UiRect local = inner;
  local.Offset(-GetPos().left, -GetPos().top);
  bar->setGeometry(local.right - width, local.top, width, local.GetHeight());
  QSignalBlocker block(bar);
  bar->setRange(0, scroll_range_.cy);
  bar->setPageStep(std::max(1, inner.GetHeight()));
  bar->setSingleStep(scroll_step_);
  bar->setValue(scroll_pos_.cy);
  bar->show();
}

void ScrollableBox::SetScrollPos(UiSize pos) {
  end_at_next_arrange_ = false;
  int y = std::clamp(pos.cy, 0, scroll_range_.cy);
  if (y == scroll_pos_.cy) return;
  const int dy = y - scroll_pos_.cy;
  scroll_pos_.cy = y;
  // Rows of varying height: the pass keeps this position, then anchors the view to its row.
  if (geometry_) geometry_->anchor.reset();
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  ArrangeAfterScroll(inner, dy);
  SendEvent(kEventScrollChange, 0, scroll_pos_.cy);
}

void ScrollableBox::PageUp() { SetScrollPosY(scroll_pos_.cy - std::max(1, view_height_)); }
void ScrollableBox::PageDown() { SetScrollPosY(scroll_pos_.cy + std::max(1, view_height_)); }

void ScrollableBox::EndDown(bool arrange, bool with_animation) {
  (void)with_animation;
  if (arrange && GetWindow()) GetWindow()->ArrangeNow();
  if (geometry_ && geometry_->varying) {
    // The rows made at the end may be of other heights than their estimates: the pass measures
    // them and ends at the end it then finds.
    const int before = scroll_pos_.cy;
    end_at_next_arrange_ = true;
    UiRect inner = GetPos();
    inner.Deflate(layout_->GetPadding());
    ArrangeItems(inner);
    if (scroll_pos_.cy != before) SendEvent(kEventScrollChange, 0, scroll_pos_.cy);
    return;
  }
  SetScrollPosY(scroll_range_.cy);
}

void ScrollableBox::EnsureVisible(Control* child) {
  if (!child || !child->IsDescendantOf(this)) return;
  if (GetWindow()) GetWindow()->ArrangeNow();
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  UiRect rc = child->GetPos();
  if (lazy_ && child->GetParent() == this) {
    // A parked row has no rectangle of its own: where it would be.
    const int index = GetItemIndex(child);
    if (index < 0 || lazy_->sizes[static_cast<size_t>(index)].cy == kNoRow) return;
    UiRect view = inner;
    view.right = view.left + lazy_->width;
    rc = LazyRowRect(static_cast<size_t>(index), view, scroll_pos_.cy);
  }
  if (rc.top < inner.top) SetScrollPosY(scroll_pos_.cy - (inner.top - rc.top));
  else if (rc.bottom > inner.bottom) SetScrollPosY(scroll_pos_.cy + (rc.bottom - inner.bottom));
}

void ScrollableBox::HandleMessage(EventArgs& msg) {
  if (msg.Type == kEventMouseScrollWheel && scroll_range_.cy > 0) {
    int delta = static_cast<short>((msg.wParam >> 16) & 0xFFFF);
    if (delta > 0) LineUp();
    else if (delta < 0) LineDown();
    return;
  }
  Box::HandleMessage(msg);
}

Control* ScrollableBox::FindControlAt(const UiPoint& pt) {
  // Children scrolled out of the box are not under the mouse even where their rectangle is.
  if (!GetPos().IsPointIn(pt)) return nullptr;
  return Box::FindControlAt(pt);
}

}  // namespace ui
