// What a toolkit window's widgets paint, whoever paints it (a control's own widget or its
// parent's), gathered in the window's client coordinates.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <chrono>

#include "platform/ui/core/types.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/ui/window/window.h"

namespace ui_test {

class PaintedArea : public QObject {
 public:
  // Watches the widgets the window has now.
  explicit PaintedArea(ui::Window* window) : top_(ui::internal::WindowClientWidget(window)) {
    top_->installEventFilter(this);
    for (QWidget* widget : top_->findChildren<QWidget*>()) widget->installEventFilter(this);
  }
  const QRegion& region() const { return region_; }
  bool Touches(const ui::UiRect& rc) const {
    return region_.intersects(QRect(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()));
  }
  void Reset() { region_ = QRegion(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      region_ += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(top_, QPoint(0, 0)));
    }
    return false;
  }

 private:
  QWidget* top_;
  QRegion region_;
};

// Runs the loop until what the window is asked to paint is painted.
inline void SettlePaint(ui::Window* window) {
  PaintedArea painted(window);
  ui::testing::WaitFor([&] { return !painted.region().isEmpty(); }, std::chrono::milliseconds(200));
  QCoreApplication::processEvents();
}

// What the window shows, as Qt keeps it (moved pixels and all), and what it shows painted all
// over again afresh.
inline QImage ShownPicture(ui::Window* window) {
  QWidget* top = ui::internal::WindowClientWidget(window)->window();
  return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
inline QImage RepaintedPicture(ui::Window* window) {
  return ui::internal::WindowClientWidget(window)->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour the window shows at `pt` (client coordinates), painted afresh.
inline QRgb PixelAt(ui::Window* window, const ui::UiPoint& pt) {
  return ui::internal::WindowClientWidget(window)->grab().toImage().pixel(pt.x, pt.y) | 0xff000000;
}

inline ui::UiPoint MiddleOf(const ui::UiRect& rc) {
  return ui::UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace ui_test
