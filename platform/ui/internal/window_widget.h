// Private: the top-level Qt widget of a ui::Window. It turns Qt's events into window
// messages and filters the events of native child widgets (edits, combos) the same way.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/core/types.h"
#include "platform/ui/window/window.h"

namespace ui::internal {

class WindowWidget : public QWidget {
 public:
  WindowWidget(Window* window, QWidget* owner);
  Window* window() const { return window_; }
  void Detach() { window_ = nullptr; }
  // Handles the mouse, wheel, leave and tooltip events of this widget or of a control's
  // widget inside it; true when the event was used.
  bool RouteEvent(QEvent* event, QWidget* source);
  // Set by the window's default key handling: the key may go on to the focused native widget.
  void SetKeyForward(bool forward) { key_forward_ = forward; }
  // Routes the events of a native child widget through the window's messages.
  void WatchNativeWidget(QWidget* widget);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void HandleMouse(QEvent* event, QWidget* source);
  bool HandleKey(QEvent* event);

  Window* window_;
  bool key_forward_ = true;
};

struct WindowPrivate {
  QPointer<WindowWidget> widget;
  // The window that was active when this one was shown minimised without activation: some
  // window systems (offscreen) activate every window shown, and it gets the activation back.
  QPointer<QWidget> keep_active;
};

// The Windows virtual key of a Qt key.
UINT VirtualKeyFromQt(int qt_key);

}  // namespace ui::internal
