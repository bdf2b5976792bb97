// Where a seat emoji's pictures may come from. A member's emoji message names them; the room
// shows a remote one only from the service's picture host, so no message makes every window
// in the room fetch an address of the sender's choosing.
#pragma once

#include <string>
#include <string_view>

namespace emoji_source {

// "http://" or "https://", then exactly the service's picture host (a port allowed), then a
// path; no user part, no other host.
bool IsServicePictureUrl(std::string_view url);

// The URL when it is a service picture, else "".
std::string ServicePictureUrl(const std::string& url);

}  // namespace emoji_source
