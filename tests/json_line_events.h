// The events of a test's peer program: one JSON object a line on stdout, written whole from any
// thread. Once the peer has left its voice room (SetLeft), whatever its engine or SDK reports
// is marked "late", since nothing may come after the leave.
#pragma once

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>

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

// `from_voice`: reported by the voice engine or SDK (marked late after the leave). Each event
// carries its time as "ms" (CLOCK_MONOTONIC, shared by the processes of a test).
inline void Print(Json::Value event, bool from_voice = true) {
  static std::mutex mutex;
  if (from_voice && LeftFlag().load()) event["late"] = true;
  event["ms"] = Json::Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string line = Json::writeString(writer, event);
  std::lock_guard lock(mutex);
  std::cout << line << std::endl;
}

}  // namespace talvo_test::peer_events
