#include "platform/ui/internal/banded_scroll_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/ui/internal/paint_bands.h"

namespace ui::internal {

void BandedScrollBar::paintEvent(QPaintEvent* event) {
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
