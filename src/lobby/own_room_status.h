// What the lobby's "create_room" does with the service's answer about the user's own room.
#pragma once

#include <json/value.h>

#include <string>

enum class OwnRoomAction {
  kNothing,
  kFrozen,       // toast: the room is frozen
  kReopen,       // the room window reopens the user's room as its creator
  kCreate,       // the create-room window, for a user who never had a room
  kCreateEnded,  // the create-room window, for a user whose room has ended
};

// From the parsed reply: whether it was accepted, its "result", and the server's code when it
// was refused.
OwnRoomAction OwnRoomActionFor(bool accepted, const Json::Value& result, const std::string& code);
