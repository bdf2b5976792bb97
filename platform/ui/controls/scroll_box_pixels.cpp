// ScrollableBox with a row factory: a scroll moves what is painted and paints only the band it
// uncovers, when the box paints its whole rectangle in one colour and nothing but the position
// changed; otherwise the view is painted again.
#include <QColor>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>
#include <map>
#include <utility>

#include "platform/ui/controls/row_geometry.h"
#include "platform/ui/controls/scroll_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/made_rows.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui {

namespace {

// Points the widgetless controls under `control` painted by `from` at `to`.
void SwapPainter(Control* control, QWidget* from, QWidget* to) {
  if (control->priv()->painter == from) control->priv()->painter = to;
  if (auto* box = dynamic_cast<Box*>(control)) {
    for (Control* item : box->GetItems()) SwapPainter(item, from, to);
  }
}

}  // namespace

namespace internal {

// The widget of a scroll box's rows: where the box is one colour all over it paints that colour
// itself under the rows, so it is opaque and Qt can move its pixels.
class ScrollRowsWidget : public ControlHost {
 public:
  ScrollRowsWidget() : ControlHost(nullptr) {}
  void SetFill(std::optional<uint32_t> argb) {
    fill_ = argb ? std::optional<QColor>(QColor::fromRgba(*argb)) : std::nullopt;
    setAttribute(Qt::WA_OpaquePaintEvent, fill_.has_value());
  }
  bool opaque() const { return fill_.has_value(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (fill_) {
      QPainter painter(this);
      painter.fillRect(event->rect(), *fill_);
    }
    ControlHost::paintEvent(event);
  }

 private:
  std::optional<QColor> fill_;
};

}  // namespace internal

QWidget* ScrollableBox::MakeRowsWidget() { return new internal::ScrollRowsWidget; }

std::optional<uint32_t> ScrollableBox::OpaqueFill() const {
  // The box's own look is one opaque colour on its whole rectangle, nothing over it.
  if (!GetBkImage().empty() || GetBorderSize() > 0 || !GetBorderSizes().IsEmpty()) return std::nullopt;
  const UiSize round = GetBorderRound();
  if (round.cx > 0 || round.cy > 0 || GetAlpha() < 255 || GetBkColor().empty()) return std::nullopt;
  const uint32_t color = GlobalManager::GetTextColor(GetBkColor());
  if (qAlpha(color) != 255) return std::nullopt;
  return color;
}

void ScrollableBox::ArrangeAfterScroll(const UiRect& inner, int dy) {
  auto* rows = static_cast<internal::ScrollRowsWidget*>(rows_widget_);
  rows->SetFill(made_ ? OpaqueFill() : std::nullopt);
  const bool movable = made_ && rows->opaque() && rows->isVisible() && !made_->all_stale && made_->stale.empty() &&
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

}  // namespace ui
