// The events of a voice test's peer program (voice_sdk_peer, voice_engine_peer, voice_peer),
// written as every test peer's are (peer_events.h), each with its time as "ms"
// (CLOCK_MONOTONIC, shared by the processes of a test). Once the peer has left its voice room
// (SetLeft), whatever its engine or SDK reports is marked "late", since nothing may come after
// the leave.
#pragma once

#include <json/value.h>

#include <atomic>
#include <chrono>
#include <string>

#include "peer_events.h"

namespace talvo_test::peer_events {

inline std::atomic<bool>& LeftFlag() {
  static std::atomic<bool> left{false};
  return left;
}
inline void SetLeft(bool left) { LeftFlag().store(left); }

inline Json::Value Event(const std::string& name) {
  Json::Value event(Json::objectValue);
  event["event"] = name;
  return event;
}

// `from_voice`: reported by the voice engine or SDK (marked late after the leave).
inline void Print(Json::Value event, bool from_voice = true) {
  if (from_voice && LeftFlag().load()) event["late"] = true;
  event["ms"] = Json::Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
  const std::string name = event["event"].asString();
  Emit(name, std::move(event));
}

}  // namespace talvo_test::peer_events
