// What a toolkit window's widgets paint, whoever paints it (a control's own widget or its
// parent's), gathered in the window's client coordinates.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include "platform/ui/core/types.h"
#include "platform/ui/internal/qt_bridge.h"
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

}  // namespace ui_test
