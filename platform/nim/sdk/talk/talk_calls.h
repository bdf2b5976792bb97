// What the message-log and recent-session calls share: their result codes, the reading of a C
// text, and running a task on the SDK's thread with the account's messages.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/nim/sdk/client/client_core.h"

namespace nim_sdk::talk_calls {

inline constexpr int kResSuccess = 200;
inline constexpr int kResNotFound = 404;

inline std::string Text(const char* text) { return text ? text : ""; }

inline void OnTalk(std::function<void(TalkCore&)> task) {
  ClientCore::Instance().WithTalk(std::move(task));
}

}  // namespace nim_sdk::talk_calls
