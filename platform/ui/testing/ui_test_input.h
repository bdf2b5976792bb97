// Input for tests: real Qt mouse and key events delivered to a window's widgets, so tests go
// through the same road as a user (hit testing, capture, focus, native edits).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/core/types.h"

namespace ui {
class Control;
class RichEdit;
class Window;
}

namespace ui::testing {

// Press and release of the left button at the centre of the control (or at `pt`, client
// coordinates of its window).
void ClickControl(Control* control);
void ClickAt(Window* window, const UiPoint& pt);
void DoubleClickControl(Control* control);
void DoubleClickAt(Window* window, const UiPoint& pt);
void RightClickControl(Control* control);
void RightClickAt(Window* window, const UiPoint& pt);
void MoveMouseTo(Window* window, const UiPoint& pt);
// One notch of the wheel at `pt`: away from the user for `delta` > 0 (120 a notch).
void WheelAt(Window* window, const UiPoint& pt, int delta);
// The left button pressed at `pt`, the mouse moved to `pt` with it held, and released at `pt`:
// the steps of a drag.
void PressAt(Window* window, const UiPoint& pt);
void DragTo(Window* window, const UiPoint& pt);
void ReleaseAt(Window* window, const UiPoint& pt);
// A key press and release (Windows virtual key) to the widget with the keyboard focus in the
// window (its focused edit, else the window), with Ctrl held when `ctrl`.
void SendKey(Window* window, UINT vk, bool ctrl = false);
// Types the text into the edit as key presses would.
void TypeText(RichEdit* edit, const std::wstring& text);
// A key press and release (Windows virtual key) to the edit's input, focused or not.
void SendKeyTo(RichEdit* edit, UINT vk);
// Runs the events and tasks Qt has queued.
void ProcessEvents();
// Runs events until `condition` holds or `timeout` passes; true when it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace ui::testing
