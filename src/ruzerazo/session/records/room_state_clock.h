// When the last room state arrived, in whole seconds of the monotonic (steady) clock, 0 before
// the first. Room states set it as they are built or assigned; the room session reads it to
// decide when to fetch the next one. A monotonic clock, because a wall clock set back while
// the user sits in a room would stop the periodic fetch. Safe to use from any thread.
#pragma once

#include <cstdint>

int64_t GetLastRoomStateTime();
void SetLastRoomStateTime(int64_t monotonic_seconds);
// Whole seconds of the steady clock now: the scale of the times above.
int64_t RoomStateClockNow();
// Sets the time to now.
void MarkRoomStateArrived();
