/*
 * Drives a window in tests by sending Qt mouse, wheel and key events straight to its widgets,
 * without the desktop's input queue. Mouse and wheel input finds its widget from a point in client
 * coordinates; keys go to the focused edit's native widget or else to the window's own. Events are
 * delivered before the call returns, but work they post needs ProcessEvents or WaitFor.
 */
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <optional>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/control.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/window/window.h"

namespace ui::testing {

namespace {

QWidget* TopWidget(Window* window) { return internal::WindowClientWidget(window); }

// Where the window's widgets deliver an input at `pt` (client coordinates): the widget under
// it, the point in that widget's coordinates and on the screen.
struct InputTarget {
  QWidget* widget = nullptr;
  QPointF local;
  QPointF global;
};

std::optional<InputTarget> TargetAt(Window* window, const UiPoint& pt) {
  QWidget* top = TopWidget(window);
  if (!top) return std::nullopt;
  const QPoint client(pt.x, pt.y);
  // childAt gives null where no child lies under the point; the top widget then takes the input
  // itself.
  QWidget* target = top->childAt(client);
  if (!target) target = top;
  return InputTarget{target, QPointF(target->mapFrom(top, client)), QPointF(top->mapToGlobal(client))};
}

// The target is looked up for each event, so a release goes to whatever lies under the point after
// the press has been handled. Without a client widget nothing is sent.
void SendMouse(Window* window, const UiPoint& pt, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons held = Qt::NoButton) {
  const std::optional<InputTarget> target = TargetAt(window, pt);
  if (!target) return;
  // Qt lists the buttons still down after the event: a press includes its own button, a release
  // does not. A move has only those passed in `held`.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                 ? held
                                 : Qt::MouseButtons(button);
  QMouseEvent event(type, target->local, target->global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target->widget, &event);
}

// Integer halves: left 10 and right 31 give x = 20.
UiPoint Center(Control* control) {
  const UiRect& rc = control->GetPos();
  return UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Letters and digits are mapped by their distance from the first: 'C' is 2 past 'A' and gives
// Key_C. Any other key gives 0.
int QtKeyOf(UINT vk) {
  switch (vk) {
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_RETURN: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    default: break;
  }
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  return 0;
}

// The native widget of the edit that takes typing, or null.
QWidget* EditInput(RichEdit* edit) {
  QWidget* host = edit->priv()->host.data();  // none while its text is painted
  if (!host) return nullptr;
  // The search covers all descendants and takes the first that accepts focus, passing over purely
  // decorative widgets.
  for (QWidget* child : host->findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus) return child;
  }
  return nullptr;
}

// An edit without a native widget does not take the key; it falls to the window's client widget.
QWidget* KeyTarget(Window* window) {
  if (auto* edit = dynamic_cast<RichEdit*>(window->GetFocus())) {
    if (QWidget* input = EditInput(edit)) return input;
  }
  return TopWidget(window);
}

}  // namespace

void ClickAt(Window* window, const UiPoint& pt) {
  // The move comes first so that the window sees the pointer arrive before the press, as with a
  // real mouse.
  SendMouse(window, pt, QEvent::MouseMove, Qt::NoButton);
  SendMouse(window, pt, QEvent::MouseButtonPress, Qt::LeftButton);
  SendMouse(window, pt, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void ClickControl(Control* control) { ClickAt(control->GetWindow(), Center(control)); }

void DoubleClickControl(Control* control) { DoubleClickAt(control->GetWindow(), Center(control)); }

// Follows Qt's order for a double click: press, release, double click, release. The second press
// is replaced by the double-click event.
void DoubleClickAt(Window* window, const UiPoint& pt) {
  ClickAt(window, pt);
  SendMouse(window, pt, QEvent::MouseButtonDblClick, Qt::LeftButton);
  SendMouse(window, pt, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void RightClickControl(Control* control) { RightClickAt(control->GetWindow(), Center(control)); }

void RightClickAt(Window* window, const UiPoint& pt) {
  SendMouse(window, pt, QEvent::MouseButtonPress, Qt::RightButton);
  SendMouse(window, pt, QEvent::MouseButtonRelease, Qt::RightButton);
}

void MoveMouseTo(Window* window, const UiPoint& pt) { SendMouse(window, pt, QEvent::MouseMove, Qt::NoButton); }

void WheelAt(Window* window, const UiPoint& pt, int delta) {
  const std::optional<InputTarget> target = TargetAt(window, pt);
  if (!target) return;
  // The delta is a vertical angle in eighths of a degree: 120 is one notch of a common wheel, and
  // positive turns away from the user.
  QWheelEvent event(target->local, target->global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target->widget, &event);
}

void PressAt(Window* window, const UiPoint& pt) { SendMouse(window, pt, QEvent::MouseButtonPress, Qt::LeftButton); }

// The left button is reported as held, which makes the move a drag. Call it between PressAt and
// ReleaseAt.
void DragTo(Window* window, const UiPoint& pt) {
  SendMouse(window, pt, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
}

void ReleaseAt(Window* window, const UiPoint& pt) {
  SendMouse(window, pt, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void SendKey(Window* window, UINT vk, bool ctrl) {
  QWidget* target = KeyTarget(window);
  if (!target) return;
  const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, QtKeyOf(vk), modifiers);
  QApplication::sendEvent(target, &press);
  if (!internal::WindowClientWidget(window)) return;  // the key closed the window
  QKeyEvent release(QEvent::KeyRelease, QtKeyOf(vk), modifiers);
  // The target is looked up again because the press may have moved the focus.
  QApplication::sendEvent(KeyTarget(window), &release);
}

// Sends one press per character with key code 0, so the edit has only the text to go by. An edit
// without a native input gets nothing.
void TypeText(RichEdit* edit, const std::wstring& text) {
  QWidget* target = EditInput(edit);
  if (!target) return;
  for (wchar_t ch : text) {
    QString s = internal::ToQString(std::wstring(1, ch));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, s);
    QApplication::sendEvent(target, &press);
  }
}

// Goes to this edit's input even when the focus is elsewhere.
void SendKeyTo(RichEdit* edit, UINT vk) {
  QWidget* target = EditInput(edit);
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, QtKeyOf(vk), Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, QtKeyOf(vk), Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void ProcessEvents() {
  // Objects given to deleteLater() may outlast processEvents when no event loop is running, so
  // their deletion is forced, before the pass and again for those it released.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // timeout, and the last pass of events still counts.
  while (!condition()) {
    if (timer.elapsed() > timeout.count()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace ui::testing
