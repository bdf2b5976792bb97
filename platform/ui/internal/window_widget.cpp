/*
 * Translates Qt events into the window messages that Window::HandleMessage takes, for the
 * top-level widget and for native child widgets it watches. The widget's own events enter through
 * event(), which tries RouteEvent first for mouse, wheel and tooltip, then handles keys,
 * activation, close and resize itself. A watched child's events enter through eventFilter, which
 * takes keys and some mouse events before the child sees them. Both paths share HandleMouse and
 * HandleKey. Message handling can detach the window or destroy the widget, so window_ is tested
 * again before each use that follows a message.
 */
#include "platform/ui/internal/window_widget.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include "platform/ui/core/control.h"
#include "platform/ui/core/life_watch.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

// Letters, digits and function keys are mapped by their offset within a contiguous range: Key_C is
// Key_A + 2, giving 'A' + 2 = 'C'. A key with no mapping gives 0, and HandleKey still sends its
// message with that 0.
UINT VirtualKeyFromQt(int key) {
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    // Qt reports Shift+Tab as Key_Backtab, so both must map to the one Tab key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: break;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  return 0;
}

WindowWidget::WindowWidget(Window* window, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), window_(window) {
  // Without tracking, Qt delivers moves only while a button is held, and the window would get no
  // hover messages.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Closing must not delete the widget, since the window's WM_CLOSE handling decides what happens
  // to it.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// The filter sends the child's events to eventFilter; tracking is needed on the child too, as Qt
// sets it per widget.
void WindowWidget::WatchNativeWidget(QWidget* widget) {
  widget->installEventFilter(this);
  widget->setMouseTracking(true);
}

void WindowWidget::paintEvent(QPaintEvent*) {
  // The root control paints the content; an empty window shows white.
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
}

void WindowWidget::HandleMouse(QEvent* event, QWidget* source) {
  if (!window_) return;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Messages carry coordinates of this widget, so a child's position is mapped up: (3, 4) in a
  // child placed at (10, 20) becomes (13, 24). mapTo needs `source` to be a descendant of this
  // widget.
  QPoint pt = source == this ? mouse->position().toPoint() : source->mapTo(this, mouse->position().toPoint());
  LPARAM lp = MAKELPARAM(pt.x(), pt.y());
  const bool left = mouse->button() == Qt::LeftButton;
  switch (event->type()) {
    case QEvent::MouseMove:
      window_->HandleMessage(WM_MOUSEMOVE, 0, lp);
      break;
    case QEvent::MouseButtonPress:
      window_->HandleMessage(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0, lp);
      break;
    case QEvent::MouseButtonRelease:
      window_->HandleMessage(left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, lp);
      break;
    case QEvent::MouseButtonDblClick:
      window_->HandleMessage(left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, 0, lp);
      break;
    default:
      break;
  }
}

// Returns true when the key is finished and Qt must not process it further, false when it may go
// on to the native widget or QWidget's own handling.
bool WindowWidget::HandleKey(QEvent* event) {
  if (!window_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  UINT vk = VirtualKeyFromQt(key->key());
  key_forward_ = false;  // the window's default key handling sets it again
  // Handling the key may delete this widget, so members may be read afterwards only once `self` is
  // seen to be alive.
  QPointer<WindowWidget> self(this);
  const LPARAM flags = key->modifiers().testFlag(Qt::ControlModifier) ? KF_CTRLHELD : 0;
  const Control* focus = window_->GetFocus();
  // Comparing focus pointers can't show that the control was destroyed while the key was handled,
  // so its life is watched separately.
  const LifeWatch focus_alive(focus);
  window_->HandleMessage(event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, flags);
  // The window's hook may have swallowed the key, or closed the window. A key whose handling
  // moved the focus (a Tab the program took) is done: Qt would move it again along its own
  // chain, which knows only native inputs.
  if (!self || !window_ || !key_forward_) return true;
  // Reached only when the key was forwarded: it still counts as used if the focus moved or the
  // focused control is gone.
  return window_->GetFocus() != focus || (focus && focus_alive.IsGone());
}

bool WindowWidget::RouteEvent(QEvent* event, QWidget* source) {
  if (!window_) return false;
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      HandleMouse(event, source);
      return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      QPoint pt = source->mapTo(this, wheel->position().toPoint());
      int delta = wheel->angleDelta().y();
      // The delta sits in the high word, as Windows packs it: 120 becomes 0x00780000 and -120
      // becomes 0xFF880000. The unsigned cast comes first so that a negative delta shifts without
      // trouble.
      window_->HandleMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint32_t>(delta) << 16),
                             MAKELPARAM(pt.x(), pt.y()));
      return true;
    }
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      QPoint pt = source->mapTo(this, help->pos());
      Control* control = window_->FindControl(UiPoint{pt.x(), pt.y()});
      std::wstring tip = control ? control->GetToolTipText() : std::wstring();
      // An empty tip hides the one still showing from a control the mouse has left.
      if (tip.empty()) QToolTip::hideText();
      else QToolTip::showText(help->globalPos(), ToQString(tip), this);
      return true;
    }
    default:
      return false;
  }
}

bool WindowWidget::event(QEvent* event) {
  DispatchScope scope;
  if (RouteEvent(event, this)) return true;
  switch (event->type()) {
    case QEvent::Leave:
      if (window_) window_->HandleMessage(WM_MOUSELEAVE, 0, 0);
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (HandleKey(event)) return true;
      break;
    case QEvent::WindowActivate:
      // Leaving here skips OnActivated and WM_SETFOCUS, so a minimised window isn't treated as the
      // active one; the state change below calls OnActivated on restore.
      if (isMinimized()) {
        // Activated by the window system as it was shown minimised: not the user's doing.
        QWidget* previous = window_ ? window_->priv()->keep_active.data() : nullptr;
        if (previous && previous->isVisible()) previous->activateWindow();
        break;
      }
      if (window_) window_->OnActivated();
      // window_ is read again because OnActivated may have led to Detach.
      if (window_) window_->HandleMessage(WM_SETFOCUS, 0, 0);
      break;
    case QEvent::WindowStateChange:
      // Restored while the window system still counts it active: the user is in it now.
      if (window_ && !isMinimized() && isActiveWindow()) window_->OnActivated();
      break;
    case QEvent::WindowDeactivate:
      if (window_) window_->HandleMessage(WM_KILLFOCUS, 0, 0);
      break;
    case QEvent::Close:
      // The frame's close box or the desktop: the window's own close road decides.
      event->ignore();
      if (window_) window_->HandleMessage(WM_CLOSE, 0, 0);
      return true;
    case QEvent::Resize:
      if (window_) window_->HandleMessage(WM_SIZE, 0, MAKELPARAM(width(), height()));
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* source = qobject_cast<QWidget*>(watched);
  if (!source || !window_) return false;
  DispatchScope scope;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // True here stops the key from reaching the native widget, so an edit types only what the
      // window forwarded.
      return HandleKey(event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
      HandleMouse(event, source);
      return false;  // the native widget still gets it
    default:
      return false;
  }
}

}  // namespace ui::internal
