// The one link between the chat-room events and the open room window: at most one window is
// attached at a time. Deliveries from other threads run while holding the link's lock, and
// detaching (UI thread) takes that lock, so a window that detaches first thing in its
// destructor receives nothing once the detach returns (a delivery in progress finishes
// before). Deliveries on the UI thread only read the pointer under the lock: nothing else can
// detach while they run.
#pragma once

#include <functional>

class IOpenRuzeRazoCallback;
class IRuzeRazoCallback;
class RoomWindowPort;

struct RoomWindowParts {
  IRuzeRazoCallback* room = nullptr;
  IOpenRuzeRazoCallback* open = nullptr;
  RoomWindowPort* port = nullptr;
};

// UI thread. Replaces whatever was attached.
void AttachRoomWindow(const RoomWindowParts& parts);
// UI thread. Clears only the parts still pointing at these (an older window's destructor
// running after a newer window attached leaves the newer one in place). Null parts are skipped.
void DetachRoomWindow(const RoomWindowParts& parts);
// A room window is attached.
bool HasRoomWindow();

// Run `fn` with the attached part under the link's lock; false (and `fn` not run) when none.
bool WithRoomCallback(const std::function<void(IRuzeRazoCallback&)>& fn);
bool WithOpenCallback(const std::function<void(IOpenRuzeRazoCallback&)>& fn);
bool WithRoomWindowPort(const std::function<void(RoomWindowPort&)>& fn);

// True from the window's successful enter (it sets it in OnEnter) until an exit notice has been
// handled on the UI thread. Any thread may read it.
bool InRoomFlag();
void SetInRoomFlag(bool in_room);
