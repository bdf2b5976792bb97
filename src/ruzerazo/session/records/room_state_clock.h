// When the last room state arrived, in whole Unix seconds (0 before the first). Room states
// set it as they are built or assigned; the room session reads it to decide when to fetch
// the next one. Safe to use from any thread.
#pragma once

#include <cstdint>

int64_t GetLastRoomStateTime();
void SetLastRoomStateTime(int64_t unix_seconds);
// Sets the time to now (0 when the system clock reads 0).
void MarkRoomStateArrived();
