// The client's side of reading frames: the clients of an account as the service lists them.
#pragma once

#include <json/value.h>

#include <optional>
#include <vector>

#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/sdk/link/client_records.h"

namespace nim_sdk {

// The client objects of an array (absent: none); nullopt when it is not an array of
// well-formed clients.
std::optional<std::vector<ClientInfo>> ParseClients(const Json::Value& value);

}  // namespace nim_sdk
