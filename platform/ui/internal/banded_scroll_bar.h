// Private: the vertical scroll bar of the toolkit's scrolling boxes.
#pragma once

#include <QScrollBar>

namespace ui::internal {

// Paints itself in bands of rows (paint_bands.h): the style's track and its lines run the bar's
// whole height, and a list that grows repaints its bar every time. While the mouse is on it,
// the bar paints as Qt paints it (the hovered and pressed parts are Qt's to know).
class BandedScrollBar : public QScrollBar {
 public:
  explicit BandedScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::internal
