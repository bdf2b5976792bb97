#include "server/ui_input.h"

#include <chrono>
#include <cstdlib>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "server/key_names.h"
#include "server/ui_inspector.h"

namespace talvo_driver {

namespace {

// Where a click on the widget lands in its top-level window, or why there is no such place.
struct Spot {
  QWindow* window = nullptr;
  QPoint pos;
  QString error;
};

Spot SpotOf(QObject* control) {
  Spot spot;
  QWidget* top = WindowOfControl(control);
  const QRect rect = RectInWindow(control);
  if (!top || !IsShown(control)) {
    spot.error = QStringLiteral("\"%1\" is not shown").arg(control->objectName());
  } else if (rect.width() < 2 || rect.height() < 2) {
    spot.error = QStringLiteral("\"%1\" has no area to click").arg(control->objectName());
  } else if (!top->windowHandle()) {
    spot.error = QStringLiteral("window \"%1\" has no native window").arg(top->objectName());
  } else {
    spot.window = top->windowHandle();
    spot.pos = rect.center();
  }
  return spot;
}

void SendKey(QWindow* window, const KeyStroke& stroke) {
  QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(stroke.key), stroke.text, stroke.modifiers);
}

// Whether keys for the window reach the control: Qt's focus is in it (an edit's native
// input), or no native input has Qt's focus and the toolkit's focus is on the control (the
// window hands its keys to the toolkit's focus).
bool HasWindowFocus(QObject* control) {
  QWidget* top = WindowOfControl(control);
  if (!top) return false;
  QWidget* focus = top->focusWidget();
  auto* widget = control->isWidgetType() ? static_cast<QWidget*>(control) : nullptr;
  if (focus && widget && (focus == widget || widget->isAncestorOf(focus))) return true;
  if (focus && focus != top) return false;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible && accessible->state().focused;
}

// Clicks into the control unless it has the focus; an error when it still has none after,
// since the keys would go to whatever has it (as a user's would).
QString FocusByClick(QObject* control) {
  if (HasWindowFocus(control)) return QString();
  QPointer<QObject> target = control;
  const QString error = Click(control);
  if (!error.isEmpty()) return error;
  if (!target) return QStringLiteral("the control went away as it was clicked");
  if (!HasWindowFocus(target)) return QStringLiteral("\"%1\" did not take the focus").arg(target->objectName());
  return QString();
}

// Notes when a double click reaches the window it is installed on: the program handles it
// synchronously right after, while Qt's loop may run a long while later before the action ends.
class DoubleClickClock : public QObject {
 public:
  explicit DoubleClickClock(qint64* at) : at_(at) {
    if (at_) *at_ = 0;
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (at_ && event->type() == QEvent::MouseButtonDblClick) {
      *at_ = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    return false;
  }

 private:
  qint64* at_;
};

}  // namespace

QString Click(QObject* control) {
  const Spot spot = SpotOf(control);
  if (!spot.window) return spot.error;
  QPointer<QWindow> window = spot.window;
  QTest::mouseMove(window, spot.pos);
  if (!window) return QString();  // the hover closed it
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, spot.pos);
  return QString();
}

QString DoubleClick(QObject* control, qint64* delivered_at, bool turn_loop) {
  const Spot spot = SpotOf(control);
  if (!spot.window) return spot.error;
  QPointer<QWindow> window = spot.window;
  DoubleClickClock clock(delivered_at);
  if (turn_loop) {
    QTest::mouseMove(window, spot.pos);
    if (!window) return QString();
    window->installEventFilter(&clock);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, spot.pos);
  } else {
    // QTest's own steps without its turn of the loop: each event is delivered synchronously,
    // on QTest's simulated clock, which keeps Qt's double-click detection to these four.
    window->installEventFilter(&clock);
    const QPointF local(spot.pos);
    const QPointF global(window->mapToGlobal(spot.pos));
    const auto deliver = [&](Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type) {
      QTest::lastMouseTimestamp += 1;
      if (window) qt_handleMouseEvent(window, local, global, state, button, type, Qt::NoModifier, QTest::lastMouseTimestamp);
    };
    deliver(Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    for (int i = 0; i < 2; ++i) {
      deliver(Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
      deliver(Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;  // no double click with the next
  }
  if (window) window->removeEventFilter(&clock);
  return QString();
}

QString ContextClick(QObject* control) {
  const Spot spot = SpotOf(control);
  if (!spot.window) return spot.error;
  QPointer<QWindow> window = spot.window;
  QTest::mouseMove(window, spot.pos);
  if (!window) return QString();
  QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, spot.pos);
  return QString();
}

QString RightClickAt(QObject* control, const QPoint& point) {
  const Spot spot = SpotOf(control);
  if (!spot.window) return spot.error;
  const QRect rect = RectInWindow(control);
  if (!QRect(QPoint(0, 0), rect.size()).contains(point)) {
    return QStringLiteral("the point is outside \"%1\"").arg(control->objectName());
  }
  QPointer<QWindow> window = spot.window;
  const QPoint pos = rect.topLeft() + point;
  QTest::mouseMove(window, pos);
  if (!window) return QString();
  QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, pos);
  return QString();
}

QString Wheel(QObject* control, int notches) {
  const Spot spot = SpotOf(control);
  if (!spot.window) return spot.error;
  QPointer<QWindow> window = spot.window;
  QTest::mouseMove(window, spot.pos);
  // As the window system hands a wheel turn to the window under the mouse.
  const int step = notches > 0 ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
  for (int i = 0; i < std::abs(notches) && window; ++i) {
    QWheelEvent event(QPointF(spot.pos), window->mapToGlobal(QPointF(spot.pos)), QPoint(),
                      QPoint(0, step), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
  }
  return QString();
}

QString TypeText(QObject* control, const QString& text) {
  if (!EditInput(control)) return QStringLiteral("\"%1\" is not an edit").arg(control->objectName());
  const QString error = FocusByClick(control);
  if (!error.isEmpty()) return error;
  QPointer<QWindow> window = WindowOfControl(control)->windowHandle();
  for (const uint code_point : text.toUcs4()) {
    if (!window) return QStringLiteral("the window went away while typing");
    SendKey(window, CharacterStroke(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code_point), 1)));
  }
  return QString();
}

QString PressKeys(QWidget* window, QObject* control, const QStringList& keys) {
  std::vector<KeyStroke> strokes;
  for (const QString& name : keys) {
    std::optional<KeyStroke> stroke = ParseKey(name);
    if (!stroke) return QStringLiteral("unknown key \"%1\"").arg(name);
    strokes.push_back(*stroke);
  }
  if (control) {
    const QString error = FocusByClick(control);
    if (!error.isEmpty()) return error;
  }
  QPointer<QWindow> native = window->windowHandle();
  if (!native || !window->isVisible()) return QStringLiteral("window \"%1\" is not shown").arg(window->objectName());
  for (const KeyStroke& stroke : strokes) {
    if (!native) return QStringLiteral("the window went away before all keys were pressed");
    SendKey(native, stroke);
  }
  return QString();
}

QString SelectItem(QObject* control, const QString& item) {
  QComboBox* combo = ComboInput(control);
  if (!combo) return QStringLiteral("\"%1\" is not a combo").arg(control->objectName());
  const int index = combo->findText(item, Qt::MatchExactly);
  if (index < 0) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return QStringLiteral("\"%1\" has no item \"%2\" (it has: %3)")
        .arg(control->objectName(), item, items.join(QStringLiteral(", ")));
  }
  if (!combo->parentWidget()->isEnabled() || !combo->isEnabled()) return QStringLiteral("\"%1\" is disabled").arg(control->objectName());
  // Press and release come without a turn of the event loop between them, so the release
  // cannot land on the list the press opened (Qt ignores it only for a short while).
  const Spot open = SpotOf(combo);
  if (!open.window) return open.error;
  QTest::mouseClick(open.window, Qt::LeftButton, Qt::NoModifier, open.pos);
  QPointer<QAbstractItemView> view = combo->view();
  if (!view || !view->isVisible()) return QStringLiteral("the drop-down of \"%1\" did not open").arg(control->objectName());
  const QModelIndex model_index = view->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
  view->scrollTo(model_index);
  QWidget* popup = view->window();
  const QPoint pos = view->viewport()->mapTo(popup, view->visualRect(model_index).center());
  QPointer<QWindow> popup_window = popup->windowHandle();
  if (!popup_window) return QStringLiteral("the drop-down has no native window");
  QTest::mouseMove(popup_window, pos);
  if (!view || view->currentIndex() != model_index) {
    return QStringLiteral("the mouse over \"%1\" did not pick it").arg(item);
  }
  SendKey(popup_window, *ParseKey(QStringLiteral("Return")));
  if (view && view->isVisible()) return QStringLiteral("the drop-down stayed open");
  return QString();
}

QString CloseWindow(QWidget* window) {
  if (!window->windowHandle()) return QStringLiteral("window \"%1\" has no native window").arg(window->objectName());
  window->windowHandle()->close();
  return QString();
}

}  // namespace talvo_driver
