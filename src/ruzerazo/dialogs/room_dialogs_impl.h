// The room window's dialogs as the program opens them: the window registry's open one raised,
// else a new one made over the room window, centred and shown.
#pragma once

#include <memory>

#include "ruzerazo/window/room_dialogs.h"

std::shared_ptr<RoomDialogs> MakeRoomDialogs();
