// The IM link's timing and identity. The program runs with the defaults; these debug settings
// of the SDK's configuration let tests shorten the timers, so that a time-out or a series of
// relogins takes milliseconds, and log in as another client type. Each is read from its
// environment variable, else from its key in "service.conf" next to the program (see
// platform/nim/README.md).
#pragma once

#include <string>

#include "platform/nim/protocol/im_talk_protocol.h"

namespace nim_sdk {

struct LinkConfig {
  int connect_timeout_ms = 10000;    // resolve, TCP, TLS and WebSocket handshakes together
  int answer_timeout_ms = 10000;     // the login's answer after its frame went out
  int logout_timeout_ms = 3000;      // the logout's answer; the callback comes after it anyway
  int heartbeat_interval_ms = 5000;  // a ping this often while logged in
  int heartbeat_timeout_ms = 15000;  // this long without any frame from the service: link lost
  int relogin_backoff_ms = 1000;     // before the first automatic relogin; doubles each time
  int client_type = 4;               // the client type this SDK logs in as (PC)
  int send_timeout_ms = im_talk::kSendTimeoutMs;  // a message's acknowledgement (read at start)

  bool operator==(const LinkConfig&) const = default;
};

struct LinkSetting {
  const char* env;
  const char* conf_key;
  int LinkConfig::*field;
};

// Each setting: its environment variable and its key in "service.conf".
inline constexpr LinkSetting kLinkSettings[] = {
    {"TALVO_IM_DEBUG_CONNECT_TIMEOUT_MS", "im_debug_connect_timeout_ms",
     &LinkConfig::connect_timeout_ms},
    {"TALVO_IM_DEBUG_ANSWER_TIMEOUT_MS", "im_debug_answer_timeout_ms",
     &LinkConfig::answer_timeout_ms},
    {"TALVO_IM_DEBUG_LOGOUT_TIMEOUT_MS", "im_debug_logout_timeout_ms",
     &LinkConfig::logout_timeout_ms},
    {"TALVO_IM_DEBUG_HEARTBEAT_MS", "im_debug_heartbeat_ms", &LinkConfig::heartbeat_interval_ms},
    {"TALVO_IM_DEBUG_HEARTBEAT_TIMEOUT_MS", "im_debug_heartbeat_timeout_ms",
     &LinkConfig::heartbeat_timeout_ms},
    {"TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "im_debug_relogin_backoff_ms",
     &LinkConfig::relogin_backoff_ms},
    {"TALVO_IM_DEBUG_CLIENT_TYPE", "im_debug_client_type", &LinkConfig::client_type},
    {"TALVO_IM_DEBUG_SEND_TIMEOUT_MS", "im_debug_send_timeout_ms", &LinkConfig::send_timeout_ms},
};

// Read afresh on every call; a value that is not a positive whole number keeps the default.
LinkConfig LoadLinkConfig();
LinkConfig LoadLinkConfig(const std::string& program_dir);

}  // namespace nim_sdk
