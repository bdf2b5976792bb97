/*
 * Looks up the toolkit's windows and controls in the live object tree and turns them into JSON. A
 * handle property marks a window and a type property marks a control. The finders gather
 * candidates in order of preference and let PreferShown choose; the describers then read state
 * from the widget, from accessibility or from the native input inside the control. Nothing is
 * cached, so each call sees the tree as it is now, and a returned pointer is good only while its
 * object lives.
 */
#include "server/ui_inspector.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "platform/ui/core/introspection.h"
#include "protocol.h"

namespace talvo_driver {

namespace {

using ui::introspection::kControlAlphaProperty;
using ui::introspection::kControlDataIdProperty;
using ui::introspection::kControlImageProperty;
using ui::introspection::kControlTypeProperty;
using ui::introspection::kWindowAttentionProperty;
using ui::introspection::kWindowHandleProperty;

// The property's presence decides, whatever its value.
bool IsControl(const QObject* object) { return object->property(kControlTypeProperty).isValid(); }

// The widget of the control, else the one that paints it.
const QWidget* WidgetOf(const QObject* control) {
  // The walk starts at the control itself, so a control that is a widget yields itself.
  for (const QObject* o = control; o; o = o->parent()) {
    if (o->isWidgetType()) return static_cast<const QWidget*>(o);
  }
  return nullptr;
}

// What holds the object: the control named in its kControlParentProperty (a control's widget
// living among an ancestor's widgets), else its Qt parent.
const QObject* HolderOf(const QObject* object) {
  // A value that holds no object falls back to the Qt parent.
  const QVariant named = object->property(ui::introspection::kControlParentProperty);
  if (named.isValid()) {
    if (const QObject* holder = named.value<QObject*>()) return holder;
  }
  return object->parent();
}

// Whether a control of this name holds the control (up to its window).
bool IsBelow(const QObject* control, const QString& ancestor_name) {
  // Starting at the holder keeps a control from counting as below itself. The window ends the walk
  // before its own name is compared, so a window's name never matches.
  for (const QObject* o = HolderOf(control); o; o = HolderOf(o)) {
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    if (o->objectName() == ancestor_name && IsControl(o)) return true;
  }
  return false;
}

// Of the candidates (in order of preference), the first shown one, else the first.
template <typename T>
T* PreferShown(const std::vector<T*>& candidates) {
  // The given order decides among several shown ones: hidden A, shown B, shown C gives B; if all
  // three are hidden, A.
  for (T* c : candidates) {
    if (IsShown(c)) return c;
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
  // On a shared key the value in `from` replaces the one in `into`.
  for (auto it = from.begin(); it != from.end(); ++it) into.insert(it.key(), it.value());
}

}  // namespace

bool IsToolkitWindow(const QWidget* widget) {
  return widget && widget->isWindow() && widget->property(kWindowHandleProperty).isValid();
}

qulonglong WindowHandleOf(const QWidget* window) {
  // 0 stands for no handle: a null window and one without the property both give it.
  return window ? window->property(kWindowHandleProperty).toULongLong() : 0;
}

std::vector<QWidget*> ToolkitWindows() {
  std::vector<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsToolkitWindow(w)) windows.push_back(w);
  }
  // Qt promises no order for its top-level widgets. FindWindow and FindControls walk this
  // ascending order backwards to meet the highest handle first.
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
    // A non-zero handle decides alone and the class name is then ignored; the class counts only
    // when the handle is 0.
    if (query.handle != 0 ? WindowHandleOf(w) == query.handle : w->objectName() == query.class_name) {
      matches.push_back(w);
    }
  }
  return PreferShown(matches);
}

QWidget* WindowOfControl(const QObject* control) {
  const QWidget* widget = WidgetOf(control);
  return widget ? widget->window() : nullptr;
}

bool IsShown(const QObject* control) {
  // Qt's isVisible needs the ancestors visible too, but stays true for a covered or minimized
  // window.
  if (control->isWidgetType()) return static_cast<const QWidget*>(control)->isVisible();
  const QWidget* widget = WidgetOf(control);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QObject*>(control));
  // A painted control needs both its painting widget visible and its own accessible state not
  // invisible; without an accessible interface it counts as not shown.
  return widget && widget->isVisible() && accessible && !accessible->state().invisible;
}

QRect RectInWindow(const QObject* control) {
  if (control->isWidgetType()) {
    auto* widget = static_cast<const QWidget*>(control);
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  }
  QWidget* window = WindowOfControl(control);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QObject*>(control));
  if (!window || !accessible) return QRect();
  // Accessibility gives screen coordinates. Only the corner needs mapping, as the size stays the
  // same: a control at (500, 300) in a window whose origin is at (400, 200) ends at (100, 100).
  const QRect screen = accessible->rect();
  return QRect(window->mapFromGlobal(screen.topLeft()), screen.size());
}

std::vector<QObject*> FindControls(QWidget* window, const QString& name, const QString& within) {
  std::vector<QObject*> matches;
  // findChildren takes a null name as a match for every object, so no name has to mean no
  // controls.
  if (name.isEmpty()) return matches;
  std::vector<QWidget*> windows;
  if (window) {
    windows.push_back(window);
  } else {
    const std::vector<QWidget*> all = ToolkitWindows();
    // Two passes put visible windows first, each group from the highest handle down: 1 shown, 2
    // hidden, 3 shown gives 3, 1, 2.
    std::copy_if(all.rbegin(), all.rend(), std::back_inserter(windows), [](QWidget* w) { return w->isVisible(); });
    std::copy_if(all.rbegin(), all.rend(), std::back_inserter(windows), [](QWidget* w) { return !w->isVisible(); });
  }
  for (QWidget* w : windows) {
    // The search covers the whole subtree, where plain Qt objects may bear the same name;
    // IsControl drops those.
    for (QObject* c : w->findChildren<QObject*>(name)) {
      if (IsControl(c) && (within.isEmpty() || IsBelow(c, within))) matches.push_back(c);
    }
  }
  return matches;
}

QObject* FindControl(QWidget* window, const QString& name, const QString& within) {
  return PreferShown(FindControls(window, name, within));
}

QWidget* EditInput(QObject* control) {
  if (!control) return nullptr;
  // Direct children only, so that a container holding an edit control deeper down is not taken for
  // an edit itself. The line edit inside an editable combo is the combo's child and is passed over
  // too.
  if (auto* line = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) return line;
  return control->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

QComboBox* ComboInput(QObject* control) {
  return control ? control->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A rich edit's document, shown by its native edit or painted without one.
QTextDocument* RichDocument(QObject* control) {
  if (!control) return nullptr;
  // A missing property or an object of another type gives null.
  return qobject_cast<QTextDocument*>(control->property(ui::introspection::kRichEditDocumentProperty).value<QObject*>());
}

QString ControlText(QObject* control) {
  if (QWidget* input = EditInput(control)) {
    if (auto* line = qobject_cast<QLineEdit*>(input)) return line->text();
    // EditInput returns one of two types, so what is not a QLineEdit here is a QTextEdit.
    return static_cast<QTextEdit*>(input)->toPlainText();
  }
  if (QComboBox* combo = ComboInput(control)) return combo->currentText();
  if (QTextDocument* document = RichDocument(control)) return document->toPlainText();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// A rich edit's text as runs and objects, in order.
QJsonArray RichItems(QTextDocument* document) {
  using namespace ui::introspection;
  QJsonArray items;
  // Text gathers here across fragments and blocks until an object or the end flushes it. "ab", an
  // object, "c" and a new paragraph "d" give three items: "ab", the object, "c\nd".
  QString run;
  auto flush = [&] {
    if (!run.isEmpty()) items.append(QJsonObject{{key::kText, run}});
    run.clear();
  };
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block != document->begin()) run += QLatin1Char('\n');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.objectType() != kRichObjectType) {
        run += fragment.text();
        continue;
      }
      flush();
      // Neighbouring objects with equal formats share one fragment, one character each, so a
      // fragment of length 3 stands for three objects.
      for (int i = 0; i < fragment.length(); ++i) {
        items.append(QJsonObject{{key::kKind, format.intProperty(kRichObjectKindProperty)},
                                 {key::kDescriptor, format.stringProperty(kRichObjectDescriptorProperty)},
                                 {key::kId, format.stringProperty(kRichObjectIdProperty)}});
      }
    }
  }
  // Text after the last object is still waiting in the run.
  flush();
  return items;
}

QJsonObject DescribeWindow(QWidget* window) {
  QJsonObject o{{key::kClass, window->objectName()},
                {key::kTitle, window->windowTitle()},
                {key::kHandle, static_cast<qint64>(WindowHandleOf(window))},
                {key::kVisible, window->isVisible()},
                {key::kEnabled, window->isEnabled()},
                {key::kActive, window->isActiveWindow()},
                {key::kMinimized, window->isMinimized()},
                {key::kAttention, window->property(kWindowAttentionProperty).toBool()}};
  // Includes the window frame and is in screen coordinates, unlike a control's rectangle.
  Merge(o, Geometry(window->frameGeometry()));
  return o;
}

// The control must be a widget or have one above it, since its window is used without a null
// check.
QJsonObject DescribeControl(QObject* control) {
  QWidget* window = WindowOfControl(control);
  // Without the alpha property 255 is reported; toInt on the missing value would give 0, the same
  // as a control set to 0.
  QJsonObject o{{key::kName, control->objectName()},
                {key::kType, control->property(kControlTypeProperty).toString()},
                {key::kWindow, window->objectName()},
                {key::kHandle, static_cast<qint64>(WindowHandleOf(window))},
                {key::kText, ControlText(control)},
                {key::kImage, control->property(kControlImageProperty).toString()},
                {key::kAlpha, control->property(kControlAlphaProperty).isValid()
                                  ? control->property(kControlAlphaProperty).toInt()
                                  : 255},
                {key::kDataId, control->property(kControlDataIdProperty).toString()},
                {key::kVisible, IsShown(control)}};
  // Without an accessible interface these four keys are left out rather than reported as false.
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
  // A combo's items are plain strings, a rich edit's are objects. A QLineEdit fails this cast and
  // falls through to the document check.
  if (auto* edit = qobject_cast<QTextEdit*>(EditInput(control))) {
    o.insert(key::kItems, RichItems(edit->document()));
  } else if (QTextDocument* document = RichDocument(control)) {
    o.insert(key::kItems, RichItems(document));
  }
  // Relative to the control's window, and all zeros when no rectangle could be had.
  Merge(o, Geometry(RectInWindow(control)));
  return o;
}

}  // namespace talvo_driver
