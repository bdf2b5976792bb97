// What the service's WebSocket links accept on reading, on any stream Beast's WebSocket runs
// over: the route's message bound (a larger message ends the link) and text frames. Shared by
// the links and the frame fuzz target, so both read alike.
#pragma once

#include "service/websocket.h"

namespace talvo::service {

template <typename WebSocketStream>
void ApplyReadOptions(WebSocketStream& ws, const WebSocketRoute& route) {
  ws.read_message_max(route.max_message_bytes);
  ws.text(true);
}

}  // namespace talvo::service
