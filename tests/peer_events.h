// A test peer's events (room_peer, im_peer): one JSON object per line on stdout, written whole
// from any thread.
#pragma once

#include <json/value.h>

#include <string>

namespace talvo_test {

// Writes {"event": name, "t_us": the monotonic clock in microseconds, ...fields} as one line.
void Emit(const std::string& name, Json::Value fields = Json::Value(Json::objectValue));

}  // namespace talvo_test
