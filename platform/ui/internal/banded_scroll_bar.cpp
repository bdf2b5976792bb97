/*
 * Holds back the repaint Qt would do on every slider change and queues one comparison instead.
 * Each paint records the thumb and end state it shows, and the queued check repaints only if these
 * now differ.
 */
#include "platform/ui/internal/banded_scroll_bar.h"

#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/ui/internal/paint_bands.h"

namespace ui::internal {

BandedScrollBar::Shown BandedScrollBar::ShownNow() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return Shown{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
               value() == minimum(), value() == maximum()};
}

void BandedScrollBar::sliderChange(SliderChange change) {
  // Under the mouse Qt's own look decides.
  if (change == SliderOrientationChange || !painted_ || underMouse() || isSliderDown()) {
    QScrollBar::sliderChange(change);
    return;
  }
  // However many changes arrive before the check runs, they share it, and it sees only their final
  // state.
  if (check_posted_) return;
  check_posted_ = true;
  QMetaObject::invokeMethod(this, [this] { RepaintIfMoved(); }, Qt::QueuedConnection);
}

void BandedScrollBar::RepaintIfMoved() {
  // Cleared first, so that a later change can queue a new check.
  check_posted_ = false;
  if (!painted_ || *painted_ != ShownNow()) update();
}

void BandedScrollBar::paintEvent(QPaintEvent* event) {
  // Recorded ahead of both branches, so a paint under the mouse also counts as the last one.
  painted_ = ShownNow();
  if (underMouse() || isSliderDown()) {
    QScrollBar::paintEvent(event);
    return;
  }
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  QPainter painter(this);
  PaintInBands(painter, rect(), [&] { style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this); });
}

}  // namespace ui::internal
