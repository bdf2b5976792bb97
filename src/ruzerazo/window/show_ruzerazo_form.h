// Opening the room window.
#pragma once

#include "login/records/room_info.h"

class RuzeRazoForm;

// Makes the room window for `room` (as its creator when `is_create`), centres and shows it. Call
// it only while no room window exists (the lobby leaves an open one first). Null when the window
// could not be made (the registry is closed after a logout).
RuzeRazoForm* ShowRuzeRazoForm(bool is_create, RoomInfo room);
