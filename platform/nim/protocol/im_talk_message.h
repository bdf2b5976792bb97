// Reading one-to-one messages off the link, for both ends: a message is taken whole, with only
// the keys of im_talk_protocol.h and each of the right type, or refused with a code.
#pragma once

#include <json/value.h>

#include <optional>
#include <string>

namespace im_talk {

struct MessageCheck {
  std::optional<Json::Value> msg;  // the message as kept, when it holds together
  int code = 0;                    // else kCodeBadMessage or kCodeTooLarge
  std::string error;               // what was wrong, for the log
};

// A message as its sender hands it over: "to_accid", "client_msg_id" and "msg_type" (0, 10 or
// 100) are needed; "to_type" must be 0; texts, flags and the sender's "time" are optional. The
// sender's own "from_id", "time" and delivery fields are not taken.
MessageCheck ReadOutgoing(const Json::Value& msg);

// A message as the service delivers it: an outgoing one plus "from_id", "time" (> 0) and
// "feature"; "from_client_type" is optional.
MessageCheck ReadDelivered(const Json::Value& msg);

// Body, attachment and server extension together, in bytes as the link carries them (their
// JSON escapes counted, the quotes not).
std::size_t ContentBytes(const Json::Value& msg);

}  // namespace im_talk
