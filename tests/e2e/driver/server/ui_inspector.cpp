#include "server/ui_inspector.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "platform/ui/core/introspection.h"
#include "protocol.h"

namespace talvo_driver {

namespace {

using ui::introspection::kControlTypeProperty;
using ui::introspection::kWindowHandleProperty;

bool IsControl(const QWidget* widget) { return widget->property(kControlTypeProperty).isValid(); }

// Whether a control of this name holds the widget (up to its window).
bool IsBelow(const QWidget* widget, const QString& ancestor_name) {
  for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    if (w->objectName() == ancestor_name && IsControl(w)) return true;
  }
  return false;
}

// Of the candidates (in order of preference), the first shown one, else the first.
template <typename List>
QWidget* PreferShown(const List& candidates) {
  for (QWidget* w : candidates) {
    if (w->isVisible()) return w;
  }
  return candidates.empty() ? nullptr : candidates.front();
}

QJsonObject Geometry(const QRect& rect) {
  return QJsonObject{{key::kX, rect.x()},
                     {key::kY, rect.y()},
                     {key::kWidth, rect.width()},
                     {key::kHeight, rect.height()}};
}

void Merge(QJsonObject& into, const QJsonObject& from) {
  for (auto it = from.begin(); it != from.end(); ++it) into.insert(it.key(), it.value());
}

}  // namespace

bool IsToolkitWindow(const QWidget* widget) {
  return widget && widget->isWindow() && widget->property(kWindowHandleProperty).isValid();
}

qulonglong WindowHandleOf(const QWidget* window) {
  return window ? window->property(kWindowHandleProperty).toULongLong() : 0;
}

std::vector<QWidget*> ToolkitWindows() {
  std::vector<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsToolkitWindow(w)) windows.push_back(w);
  }
  std::sort(windows.begin(), windows.end(),
            [](QWidget* a, QWidget* b) { return WindowHandleOf(a) < WindowHandleOf(b); });
  return windows;
}

QWidget* FindWindow(const WindowQuery& query) {
  if (query.IsAny()) return nullptr;
  std::vector<QWidget*> matches;
  const std::vector<QWidget*> windows = ToolkitWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QWidget* w = *it;
    if (query.handle != 0 ? WindowHandleOf(w) == query.handle : w->objectName() == query.class_name) {
      matches.push_back(w);
    }
  }
  return PreferShown(matches);
}

std::vector<QWidget*> FindControls(QWidget* window, const QString& name, const QString& within) {
  std::vector<QWidget*> matches;
  if (name.isEmpty()) return matches;
  std::vector<QWidget*> windows;
  if (window) {
    windows.push_back(window);
  } else {
    const std::vector<QWidget*> all = ToolkitWindows();
    std::copy_if(all.rbegin(), all.rend(), std::back_inserter(windows), [](QWidget* w) { return w->isVisible(); });
    std::copy_if(all.rbegin(), all.rend(), std::back_inserter(windows), [](QWidget* w) { return !w->isVisible(); });
  }
  for (QWidget* w : windows) {
    for (QWidget* c : w->findChildren<QWidget*>(name)) {
      if (IsControl(c) && (within.isEmpty() || IsBelow(c, within))) matches.push_back(c);
    }
  }
  return matches;
}

QWidget* FindControl(QWidget* window, const QString& name, const QString& within) {
  return PreferShown(FindControls(window, name, within));
}

QWidget* EditInput(QWidget* control) {
  if (!control) return nullptr;
  if (auto* line = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) return line;
  return control->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

QComboBox* ComboInput(QWidget* control) {
  return control ? control->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString ControlText(QWidget* control) {
  if (QWidget* input = EditInput(control)) {
    if (auto* line = qobject_cast<QLineEdit*>(input)) return line->text();
    return static_cast<QTextEdit*>(input)->toPlainText();
  }
  if (QComboBox* combo = ComboInput(control)) return combo->currentText();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

QJsonObject DescribeWindow(QWidget* window) {
  QJsonObject o{{key::kClass, window->objectName()},
                {key::kTitle, window->windowTitle()},
                {key::kHandle, static_cast<qint64>(WindowHandleOf(window))},
                {key::kVisible, window->isVisible()},
                {key::kEnabled, window->isEnabled()},
                {key::kActive, window->isActiveWindow()},
                {key::kMinimized, window->isMinimized()}};
  Merge(o, Geometry(window->frameGeometry()));
  return o;
}

QJsonObject DescribeControl(QWidget* control) {
  QWidget* window = control->window();
  QJsonObject o{{key::kName, control->objectName()},
                {key::kType, control->property(kControlTypeProperty).toString()},
                {key::kWindow, window->objectName()},
                {key::kHandle, static_cast<qint64>(WindowHandleOf(window))},
                {key::kText, ControlText(control)},
                {key::kVisible, control->isVisible()}};
  if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control)) {
    const QAccessible::State state = accessible->state();
    o.insert(key::kEnabled, !state.disabled);
    o.insert(key::kFocused, bool(state.focused));
    o.insert(key::kCheckable, bool(state.checkable));
    o.insert(key::kChecked, bool(state.checked));
  }
  if (QComboBox* combo = ComboInput(control)) {
    QJsonArray items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    o.insert(key::kItems, items);
    o.insert(key::kCurrent, combo->currentIndex());
  }
  Merge(o, Geometry(QRect(control->mapTo(window, QPoint(0, 0)), control->size())));
  return o;
}

}  // namespace talvo_driver
