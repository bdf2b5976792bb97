// ScrollableBox: a scroll moves what is painted and paints only the band it uncovers, when the
// rows lie on one opaque colour and nothing but their places changed; otherwise the view is
// painted again. Rows made by a factory on the box's own colour move so when the position is
// set; lazy rows and made rows of varying height on the box's or an ancestor's colour in every
// pass that moves them (the position set, the list kept at its end while rows are added).
#include <QColor>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/row_geometry.h"
#include "platform/ui/controls/scroll_box.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/lazy_rows.h"
#include "platform/ui/internal/made_rows.h"
#include "platform/ui/internal/painted_cover.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui {

namespace {

// Points the widgetless controls under `control` painted by `from` at `to`.
void SwapPainter(Control* control, QWidget* from, QWidget* to) {
  if (control->priv()->painter == from) control->priv()->painter = to;
  if (Box* box = control->priv()->box) {
    for (Control* item : box->GetItems()) SwapPainter(item, from, to);
  }
}

// Whether the control paints a picture or a look of its state over its background colour.
bool HasLooksOverItsColour(const Control& control) {
  if (!control.GetBkImage().empty()) return true;
  for (ControlStateType state : {kControlStateNormal, kControlStateHot, kControlStatePushed, kControlStateDisabled}) {
    if (!control.GetStateColor(state).empty() || !control.GetStateImage(state).empty()) return true;
  }
  return false;
}

// Whether the control paints nothing of its own but, maybe, one plain fill of its background
// colour: a box of the toolkit's own (a program's box may paint anything) with no picture,
// state look, text or border.
bool PaintsAtMostItsColour(const Control& control) {
  const std::type_info& type = typeid(control);
  if (type != typeid(Box) && type != typeid(HBox) && type != typeid(VBox) && type != typeid(TabBox) &&
      type != typeid(ScrollableBox) && type != typeid(ListBox)) {
    return false;
  }
  return !HasLooksOverItsColour(control) && control.GetBorderColor().empty();
}

// The opaque colour the control fills all of `area` with (window-client coordinates), away from
// its round corners and at full opacity; nothing when it fills none or not so.
std::optional<uint32_t> OpaqueColourOver(const Control& control, const UiRect& area) {
  if (!internal::PaintsOpaque(control) ||
      !internal::Covers(internal::ToQRect(control.GetPos()), control.GetBorderRound(), internal::ToQRect(area))) {
    return std::nullopt;
  }
  return GlobalManager::GetTextColor(control.GetBkColor());
}

// Whether a child of `parent` painted before `child` shows in `area`.
bool EarlierSiblingShows(const Box& parent, const Control* child, const UiRect& area) {
  const QRect inside = internal::ToQRect(area);
  for (const Control* item : parent.GetItems()) {
    if (item == child) return false;
    if (!item->IsOwnVisible() || item->IsParked()) continue;
    if (internal::ToQRect(item->GetPos()).intersects(inside)) return true;
  }
  return false;
}

}  // namespace

namespace internal {

// The widget of a scroll box's rows: where the box is one colour all over it paints that colour
// itself under the rows, so it is opaque and Qt can move its pixels.
class ScrollRowsWidget : public ControlHost {
 public:
  ScrollRowsWidget() : ControlHost(nullptr) {}
  void SetFill(std::optional<uint32_t> argb) {
    const std::optional<QColor> fill = argb ? std::optional<QColor>(QColor::fromRgba(*argb)) : std::nullopt;
    if (fill == fill_) return;
    fill_ = fill;
    setAttribute(Qt::WA_OpaquePaintEvent, fill_.has_value());
    update();
  }
  bool opaque() const { return fill_.has_value(); }

 protected:
  std::optional<QColor> Underlay() const override { return fill_; }

 private:
  std::optional<QColor> fill_;
};

}  // namespace internal

QWidget* ScrollableBox::MakeRowsWidget() { return new internal::ScrollRowsWidget; }

std::optional<uint32_t> ScrollableBox::OpaqueFill() const {
  // The box's own look is one opaque colour on its whole rectangle, nothing over it.
  if (HasLooksOverItsColour(*this) || GetBorderSize() > 0 || !GetBorderSizes().IsEmpty()) return std::nullopt;
  const UiSize round = GetBorderRound();
  if (round.cx > 0 || round.cy > 0 || GetAlpha() < 255 || GetBkColor().empty()) return std::nullopt;
  const uint32_t color = GlobalManager::GetTextColor(GetBkColor());
  if (qAlpha(color) != 255) return std::nullopt;
  return color;
}

void ScrollableBox::FollowOwnLook() {
  auto* rows = static_cast<internal::ScrollRowsWidget*>(rows_widget_);
  if (rows) rows->SetFill(made_ || lazy_ ? OpaqueFill() : std::nullopt);
}

void ScrollableBox::ArrangeAfterScroll(const UiRect& inner, int dy) {
  // Lazy rows and rows of varying height move their pixels in the pass itself.
  const auto* rows = static_cast<internal::ScrollRowsWidget*>(rows_widget_);
  const bool movable = made_ && !geometry_->varying && rows->opaque() && rows->isVisible() && !made_->all_stale && made_->stale.empty() &&
                       std::abs(dy) < inner.GetHeight();
  if (!movable) {
    ArrangeItems(inner);
    return;
  }
  // The rows' view, in the rows widget, left of the bar.
  const QPoint origin = internal::ClientOrigin(rows_widget_);
  QRect view = internal::ToQRect(inner).translated(-origin);
  if (bar_->isVisible()) view.setRight(std::min(view.right(), bar_->geometry().left() - 1));
  // What shows now, each made row by its index and place.
  std::map<Control*, std::pair<size_t, UiRect>> shown;
  for (Control* item : items_) {
    const auto it = made_->index_of.find(item);
    if (it == made_->index_of.end() || it->second == SIZE_MAX) continue;
    if (!internal::ToQRect(item->GetPos()).translated(-origin).intersects(view)) continue;
    shown[item] = {it->second, item->GetPos()};
  }
  rows_widget_->scroll(0, -dy, view);
  // The pass places the rows again: what it would repaint was moved, so its repaints go to a
  // widget that never shows.
  if (!quiet_painter_) quiet_painter_ = std::make_unique<QWidget>();
  for (Control* item : items_) SwapPainter(item, rows_widget_, quiet_painter_.get());
  ArrangeItems(inner);
  for (Control* item : items_) SwapPainter(item, quiet_painter_.get(), rows_widget_);
  // The moved pixels are right when every row shown where they went is the row that was there,
  // moved by the scroll and nothing else.
  const QRect moved = view & view.translated(0, -dy);
  for (Control* item : items_) {
    const auto it = made_->index_of.find(item);
    if (it == made_->index_of.end() || it->second == SIZE_MAX || item->IsParked()) continue;
    UiRect now = item->GetPos();
    if (!internal::ToQRect(now).translated(-origin).intersects(moved)) continue;
    const auto was = shown.find(item);
    now.Offset(0, dy);
    if (was == shown.end() || was->second.first != it->second || !(was->second.second == now)) {
      rows_widget_->update();
      return;
    }
  }
}

std::optional<uint32_t> ScrollableBox::UniformBackdrop() const {
  const UiRect area = GetPos();
  for (const Control* control = this; control; control = control->GetParent()) {
    if (!PaintsAtMostItsColour(*control)) return std::nullopt;
    if (!control->GetBkColor().empty()) return OpaqueColourOver(*control, area);
    // Round corners clip the rows: moved pixels could land where the corners hide them.
    const UiSize round = control->GetBorderRound();
    if (round.cx > 0 || round.cy > 0) return std::nullopt;
    const Box* parent = control->GetParent();
    if (parent && EarlierSiblingShows(*parent, control, area)) return std::nullopt;
  }
  return std::nullopt;  // the window's own background under all of them
}

ScrollableBox::MovedPixels ScrollableBox::MoveLazyRowPixels(
    const std::vector<std::pair<Control*, UiRect>>& targets, const UiRect& view) {
  const LazyRows& rows = *lazy_;
  if (rows.relayout_all || !(rows.placed_in == GetPos())) return {};
  std::unordered_map<Control*, UiRect> was;
  for (Control* item : rows.placed) {
    if (!item->IsParked()) was.emplace(item, item->GetPos());
  }
  return MoveRowPixels(targets, was, rows.removed,
                       [&rows](Control* item) { return rows.relayout.count(item) > 0; }, view);
}

ScrollableBox::MovedPixels ScrollableBox::MoveVaryingRowPixels(
    const std::vector<std::pair<Control*, UiRect>>& targets, const UiRect& view) {
  const MadeRows& made = *made_;
  if (!(made.placed_in == GetPos())) return {};
  std::unordered_map<Control*, UiRect> was;
  for (Control* item : items_) {
    if (!item->IsParked() && made.placed.count(item)) was.emplace(item, item->GetPos());
  }
  // A control showing another row than it showed then changed all over; one the box made but
  // not for a row is one of the box's own children.
  auto changed = [&made](Control* item) {
    const auto now = made.index_of.find(item);
    const size_t index = now == made.index_of.end() ? MadeRows::kOwnChild : now->second;
    return made.relayout.count(item) > 0 || made.placed.at(item) != index;
  };
  return MoveRowPixels(targets, was, made.removed, changed, view);
}

ScrollableBox::MovedPixels ScrollableBox::MoveRowPixels(
    const std::vector<std::pair<Control*, UiRect>>& targets, const std::unordered_map<Control*, UiRect>& was,
    const std::vector<UiRect>& removed, const std::function<bool(Control*)>& changed, const UiRect& view) {
  if (!rows_widget_->isVisible() || view.IsEmpty()) return {};
  // The rows' area, left of the bar (the box's padding too: rows show over it); the pixels that
  // land in `moved` come from `source`. Rows wholly outside it paint nothing there, before or after.
  const QPoint origin = internal::ClientOrigin(rows_widget_);
  QRect area = internal::ToQRect(GetPos()).translated(-origin);
  if (bar_->isVisible()) area.setRight(std::min(area.right(), bar_->geometry().left() - 1));
  auto shows = [&](const UiRect& rc) { return internal::ToQRect(rc).translated(-origin).intersects(area); };
  // Every row that stays moves by one offset, its size as it was. A row changed since (another
  // row in its control, or asking for a new layout) goes from where it was and comes into view
  // where it lands.
  auto stays = [&](Control* item) { return was.count(item) > 0 && !changed(item); };
  std::optional<int> dy;
  for (const auto& [item, rc] : targets) {
    if (!stays(item)) continue;
    const UiRect& before = was.at(item);
    if (!shows(rc) && !shows(before)) continue;
    if (before.left != rc.left || before.GetWidth() != rc.GetWidth() || before.GetHeight() != rc.GetHeight()) {
      return {};
    }
    if (dy && *dy != rc.top - before.top) return {};
    dy = rc.top - before.top;
  }
  if (!dy || *dy == 0 || std::abs(*dy) >= view.GetHeight()) return {};
  const QRect moved = area & area.translated(0, *dy);
  const QRect source = moved.translated(0, -*dy);
  auto in = [&](const UiRect& rc, const QRect& part) { return internal::ToQRect(rc).translated(-origin).intersects(part); };
  // Nothing that goes, or changed, was among the pixels moved; a row coming into view over them
  // (under a list's padding, taller than its gap) is painted where it lands.
  MovedPixels result;
  std::vector<Control*>& quiet = result.quiet;
  for (const auto& [item, rc] : targets) {
    if (stays(item)) quiet.push_back(item);
    else if (in(rc, moved)) result.landed.push_back(item);
  }
  for (const auto& [item, before] : was) {
    if (std::find(quiet.begin(), quiet.end(), item) != quiet.end()) continue;
    if (in(before, source)) return {};
    if (!changed(item)) quiet.push_back(item);
  }
  for (const UiRect& before : removed) {
    if (in(before, source)) return {};
  }
  if (!UniformBackdrop()) return {};
  // Qt moves the pixels of an opaque widget only: the rows' widget is opaque for the move, then as
  // it was (what it paints later lies on what is under it again).
  const bool opaque = rows_widget_->testAttribute(Qt::WA_OpaquePaintEvent);
  rows_widget_->setAttribute(Qt::WA_OpaquePaintEvent, true);
  rows_widget_->scroll(0, *dy, area);
  rows_widget_->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
  return result;
}

void ScrollableBox::AfterPlacingMoved(const MovedPixels& moved) {
  QuietRepaints(moved.quiet, false);
  // Painted after the move, so where it lands (a repaint asked before it moves with the pixels).
  const QPoint origin = internal::ClientOrigin(rows_widget_);
  for (Control* row : moved.landed) rows_widget_->update(internal::ToQRect(row->GetPos()).translated(-origin));
}

void ScrollableBox::QuietRepaints(const std::vector<Control*>& rows, bool quiet) {
  if (rows.empty()) return;
  if (!quiet_painter_) quiet_painter_ = std::make_unique<QWidget>();
  for (Control* row : rows) {
    if (quiet) SwapPainter(row, rows_widget_, quiet_painter_.get());
    else SwapPainter(row, quiet_painter_.get(), rows_widget_);
  }
}

}  // namespace ui
