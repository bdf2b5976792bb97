// Real input on the UI thread: mouse and key events handed to Qt the way the window system
// hands them (QTest's window-system path), so they take the program's whole road: Qt's hit
// testing, focus, pop-ups and double-click detection, then the toolkit's windows and
// controls. Each action returns an empty text when it was done, else why it was not.
#pragma once

#include <QPoint>
#include <QtGlobal>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace talvo_driver {

// A left click (a move onto it first) at the centre of a shown control.
QString Click(QObject* control);
// With `delivered_at`, the monotonic time (steady_clock, in µs) at which the double click
// reached the window, just before the program's handler of it ran; 0 when it did not reach it.
// With `turn_loop` false the move and the clicks are delivered and nothing else runs: Qt's loop
// does not turn after them (what they posted runs after the caller's task), so a batch's next
// input comes as soon as a user's would, never after work that came due meanwhile (a reply
// and the window it opens, which a loaded machine may take seconds over).
QString DoubleClick(QObject* control, qint64* delivered_at = nullptr, bool turn_loop = true);
// A right-button click, as the window system hands it (Qt makes the context-menu event of it).
QString ContextClick(QObject* control);
// The same at a point of the control (its own coordinates).
QString RightClickAt(QObject* control, const QPoint& point);
// Turns the mouse wheel over the control's centre (a move onto it first), one notch at a time:
// `notches` > 0 down, toward the end of a list.
QString Wheel(QObject* control, int notches);
// Types the text as key presses into the edit, clicking into it first unless it has the
// window's focus.
QString TypeText(QObject* control, const QString& text);
// Presses and releases each key ("Return", "Escape", "Tab", "Ctrl+A", "x"...) in the window,
// where its focus is; with a control, clicking into it first unless it has the focus.
QString PressKeys(QWidget* window, QObject* control, const QStringList& keys);
// Opens the combo's drop-down with a click, moves the mouse onto the item with this text and
// takes it with Return.
QString SelectItem(QObject* control, const QString& item);
// Closes the window through the window system, as its frame's close box does.
QString CloseWindow(QWidget* window);

}  // namespace talvo_driver
