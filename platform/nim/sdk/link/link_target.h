// Where the IM link goes, from the SDK's service configuration: the link's own host name
// (checked in TLS and sent in the WebSocket handshake), sent to the configured address when
// there is one, with the configured certificate trusted.
#pragma once

#include <optional>

#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/sdk/link/link_env.h"

namespace nim_sdk {

// nullopt when the configured address is no "host:port" (or "[v6]:port").
std::optional<LinkTarget> MakeLinkTarget(const ServiceConfig& config);

}  // namespace nim_sdk
