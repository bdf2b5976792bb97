// The program's view of libnim's chat-room entry token and system messages. Both callbacks run on
// the SDK's link thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nim {

class PluginIn {
 public:
  // code 200 with the token; 403 blacklisted, 404 no such room, 415 no IM link (token empty).
  using RuzeRazoRequestEnterCallback = std::function<void(int code, const std::string& token)>;
  static void RuzeRazoRequestEnterAsync(int64_t room_id,
                                        const RuzeRazoRequestEnterCallback& callback,
                                        const std::string& json_extension = "");
};

struct SysMessage {
  std::string content_;
  std::string attach_;
};

class SystemMsg {
 public:
  using ReceiveSysmsgCallback = std::function<void(const SysMessage& message)>;
  // One callback; a later registration replaces it.
  static void RegSysmsgCb(const ReceiveSysmsgCallback& callback,
                          const std::string& json_extension = "");
};

}  // namespace nim
