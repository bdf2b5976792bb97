// Private: the vertical scroll bar of the toolkit's scrolling boxes.
#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>

namespace ui::internal {

// Paints itself in bands of rows (paint_bands.h): the style's track and its lines run the bar's
// whole height. While the mouse is on it, the bar paints as Qt paints it (the hovered and
// pressed parts are Qt's to know).
//
// A list that grows sets its bar's range and position on every row (and a pass may set a
// range before the position that follows it). The bar compares what it would show with what
// it painted last once those settle, and repaints only when its thumb moved or one of its ends
// was reached or left.
class BandedScrollBar : public QScrollBar {
 public:
  explicit BandedScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  // What a paint of the bar shows that its range, steps and value decide.
  struct Shown {
    QRect thumb;
    bool at_top = false;
    bool at_bottom = false;
    bool operator==(const Shown&) const = default;
  };
  Shown ShownNow() const;
  void RepaintIfMoved();

  std::optional<Shown> painted_;  // as of the last paint
  bool check_posted_ = false;
};

}  // namespace ui::internal
