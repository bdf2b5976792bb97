// Operations on windows by handle.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/window_widget.h"
#include "platform/ui/window/window.h"

namespace ui {

// A handle counts as a window for as long as Window::FromHandle finds one; the functions below
// make the same lookup on each call and keep no pointer.
bool IsWindow(WindowHandle handle) { return Window::FromHandle(handle) != nullptr; }

bool DestroyWindow(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  if (!window) return false;
  window->DestroyWindow();
  return true;
}

// The result says whether the handle named a window. It is not the earlier visibility, which the
// Windows function of this name returns.
bool ShowWindow(WindowHandle handle, int command) {
  Window* window = Window::FromHandle(handle);
  if (!window) return false;
  window->ShowWindowCmd(command);
  return true;
}

bool EnableWindow(WindowHandle handle, bool enable) {
  Window* window = Window::FromHandle(handle);
  if (!window) return false;
  window->EnableWindow(enable);
  return true;
}

bool IsWindowEnabled(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  return window && window->IsWindowEnabled();
}

bool IsWindowVisible(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  return window && window->IsWindowVisible();
}

bool IsIconic(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  return window && window->IsMinimized();
}

bool SetForegroundWindow(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  if (!window) return false;
  window->SetForeground();
  return true;
}

WindowHandle GetWindowOwner(WindowHandle handle) {
  Window* window = Window::FromHandle(handle);
  return window ? window->GetOwner() : 0;
}

// The screen is chosen in three steps: the one holding the window's client widget, else the
// primary one, else a fixed rectangle. An unknown handle or a window without a client widget still
// gets an answer.
UiRect GetWorkArea(WindowHandle handle) {
  QScreen* screen = nullptr;
  if (Window* window = Window::FromHandle(handle)) {
    if (QWidget* widget = internal::WindowClientWidget(window)) screen = widget->screen();
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? internal::FromQRect(screen->availableGeometry()) : UiRect{0, 0, 1024, 768};
}

// Global screen position, not relative to a window; Qt gives it in device-independent pixels.
UiPoint GetCursorPos() {
  const QPoint pos = QCursor::pos();
  return UiPoint{pos.x(), pos.y()};
}

}  // namespace ui
