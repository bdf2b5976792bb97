// The password of the room in use: the lobby sets it on each accepted enter reply, the create
// reply (an owner's room reopened) sets it, the room's password-changed message replaces it, the room edit dialog
// shows it. Any thread.
#pragma once

#include <string>

std::string GetCurrentRoomPassword();
void SetCurrentRoomPassword(const std::string& password);
