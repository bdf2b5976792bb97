// room_peer's red-packet side: the window's grab of the packet its element shows, the answer
// box that follows, and what "state" reports of the element.
#pragma once

#include <json/value.h>

#include <sstream>
#include <string>

class RuzeRazoForm;

namespace room_peer {

// Runs one of the commands below; false when `command` is none of them.
//   grab   a click on the packet the element shows (the oldest waiting)      -> grab {"packet_id"}
//          then the box that answers it, closed with its button            -> grab_reply {"text"}
bool HandleRedPacketCommand(const std::string& command, std::istringstream& in);

// Adds "red_packets" {"visible", "packet_id" (the element's), "count" (waiting), "down_time"}.
void AddRedPacketState(RuzeRazoForm& form, Json::Value& fields);

}  // namespace room_peer
