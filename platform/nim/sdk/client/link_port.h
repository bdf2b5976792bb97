// What libnim offers libnim_ruzerazo of its IM link: the chat rooms ride on the client's link
// and run on its thread. JSON crosses the library boundary as text.
#pragma once

#include <functional>
#include <string>

#include "platform/nim/c_api/nim_export.h"

namespace nim_sdk {

class NIM_SDK_SHARED LinkPort {
 public:
  enum class Event { kNotice, kLoggedIn, kLost, kEnded };
  // type and data: the notice's (kNotice only).
  using Listener =
      std::function<void(Event event, const std::string& type, const std::string& data_json)>;
  using Answer = std::function<void(int code, const std::string& data_json)>;

  // Runs `task` on the SDK's link thread (started when needed), in posting order; dropped when
  // the client stops first.
  static void Post(std::function<void()> task);
  // The same, but only when the link thread runs (never starts it).
  static void PostIfRunning(std::function<void()> task);
  // A request over the logged-in link, from any thread; `answer` runs once on the link thread:
  // the service's code and data, or 415 when there is no logged-in link or it goes first.
  static void Request(const std::string& type, const std::string& data_json, Answer answer);
  // The one listener of notices the client does not know and of the login's ups and downs; it
  // runs on the link thread. Kept across client restarts; an empty function removes it.
  static void Listen(Listener listener);
};

}  // namespace nim_sdk
