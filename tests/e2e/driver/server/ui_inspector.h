// Finds the toolkit's windows and controls among the program's Qt objects, by the names and
// properties the toolkit gives them (platform/ui/core/introspection.h), and describes them.
// A control is its widget, or, for one its parent's widget paints, the object that stands for
// it there (its rectangle and state come through accessibility). UI thread only.
#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

class QComboBox;
class QObject;
class QRect;
class QWidget;

namespace talvo_driver {

// Which window: the one with the handle, else the newest of the class (shown ones first).
struct WindowQuery {
  QString class_name;
  qulonglong handle = 0;
  bool IsAny() const { return class_name.isEmpty() && handle == 0; }
};

bool IsToolkitWindow(const QWidget* widget);
qulonglong WindowHandleOf(const QWidget* window);
// The toolkit's live top-level windows, oldest first.
std::vector<QWidget*> ToolkitWindows();
// Null when no window answers the query (or the query names none).
QWidget* FindWindow(const WindowQuery& query);
// The control with the skin name in the window; with a null window, in every window, shown
// and newer ones first. Of several, a shown one. Null when none. With `within`, only controls
// below a control of that name count (a row of one list among several with the same rows).
QObject* FindControl(QWidget* window, const QString& name, const QString& within = {});
// Every control with the skin name in the window (or in every window, as above), in the order
// of the window's tree: a list's rows in their order. `within` as above.
std::vector<QObject*> FindControls(QWidget* window, const QString& name, const QString& within = {});

// The control's top-level window; whether it is shown; its rectangle in that window.
QWidget* WindowOfControl(const QObject* control);
bool IsShown(const QObject* control);
QRect RectInWindow(const QObject* control);

// The native widgets of a control: an edit's input (QLineEdit or QTextEdit), a combo's box.
QWidget* EditInput(QObject* control);
QComboBox* ComboInput(QObject* control);
// What the control shows as its text: an edit's or combo's native text, else the name the
// control tells through accessibility.
QString ControlText(QObject* control);

QJsonObject DescribeWindow(QWidget* window);
QJsonObject DescribeControl(QObject* control);

}  // namespace talvo_driver
