// Real input on the UI thread: mouse and key events handed to Qt the way the window system
// hands them (QTest's window-system path), so they take the program's whole road: Qt's hit
// testing, focus, pop-ups and double-click detection, then the toolkit's windows and
// controls. Each action returns an empty text when it was done, else why it was not.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace talvo_driver {

// A left click (a move onto it first) at the centre of a shown control.
QString Click(QWidget* control);
QString DoubleClick(QWidget* control);
// A right-button click, as the window system hands it (Qt makes the context-menu event of it).
QString ContextClick(QWidget* control);
// Turns the mouse wheel over the control's centre (a move onto it first), one notch at a time:
// `notches` > 0 down, toward the end of a list.
QString Wheel(QWidget* control, int notches);
// Types the text as key presses into the edit, clicking into it first unless it has the
// window's focus.
QString TypeText(QWidget* control, const QString& text);
// Presses and releases each key ("Return", "Escape", "Tab", "Ctrl+A", "x"...) in the window,
// where its focus is; with a control, clicking into it first unless it has the focus.
QString PressKeys(QWidget* window, QWidget* control, const QStringList& keys);
// Opens the combo's drop-down with a click, moves the mouse onto the item with this text and
// takes it with Return.
QString SelectItem(QWidget* control, const QString& item);
// Closes the window through the window system, as its frame's close box does.
QString CloseWindow(QWidget* window);

}  // namespace talvo_driver
