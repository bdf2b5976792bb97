// Events of the toolkit, numbered as the program's handlers expect them.
//
// An event raised on a control runs, in order: the control's own handlers for its type (and
// for kEventAll); then the bubbled handlers of the control itself and of every ancestor up to
// the root box. A handler returns true to let the event go on and false to stop it there;
// the control's own internal handling (HandleMessage) runs last and only when nobody stopped.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/ui/core/types.h"

namespace ui {

class Control;

enum EventType {
  kEventNone = 0,
  kEventFirst = 1,
  kEventAll = 2,

  kEventKeyBegin = 3,
  kEventKeyDown = 4,
  kEventKeyUp = 5,
  kEventChar = 6,
  kEventSystemKey = 7,
  kEventKeyEnd = 8,

  kEventMouseBegin = 13,
  kEventMouseMove = 14,
  kEventMouseEnter = 15,
  kEventMouseLeave = 16,
  kEventMouseHover = 17,
  kEventMouseButtonDown = 18,
  kEventMouseButtonUp = 19,
  kEventMouseRightButtonDown = 20,
  kEventMouseRightButtonUp = 21,
  kEventMouseDoubleClick = 22,
  kEventMouseMenu = 23,        // right click: the context-menu event ("menu")
  kEventMouseScrollWheel = 24,
  kEventMouseEnd = 25,

  kEventTouchBegin = 26,
  kEventTouchEnd = 27,

  kEventSetFocus = 30,
  kEventKillFocus = 31,
  kEventWindowSize = 32,
  kEventWindowClose = 33,
  kEventSetCursor = 34,
  kEventImageAnimationStart = 35,

  kEventClick = 36,
  kEventSelect = 37,
  kEventUnSelect = 38,
  kEventTextChange = 39,
  kEventReturn = 40,
  kEventTab = 41,
  kEventCustomLinkClick = 42,
  kEventResize = 43,
  kEventVisibleChange = 44,
  kEventScrollChange = 45,
  kEventValueChange = 46,
  kEventImageLoad = 47,
  kEventNotify = 48,  // raised by a control on itself, code in wParam

  kEventLast = 60,
};

struct EventArgs {
  EventType Type = kEventNone;
  Control* pSender = nullptr;
  UINT dwTimestamp = 0;
  UiPoint ptMouse;      // window-client coordinates
  wchar_t chKey = 0;    // virtual key for key events
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT wKeyState = 0;   // modifier flags
};

// true: go on; false: stop the event here.
using EventCallback = std::function<bool(EventArgs*)>;
using EventCallbackList = std::vector<EventCallback>;
using EventMap = std::map<EventType, EventCallbackList>;

inline bool IsMouseEvent(EventType type) { return type > kEventMouseBegin && type < kEventMouseEnd; }
inline bool IsKeyEvent(EventType type) { return type > kEventKeyBegin && type < kEventKeyEnd; }

}  // namespace ui
