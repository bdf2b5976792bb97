// Where a client's link goes: the link's own host name (checked in TLS and sent in the
// WebSocket handshake), sent to a configured address when there is one, with a configured
// certificate trusted.
#pragma once

#include <optional>
#include <string>

#include "platform/wslink/link_env.h"

namespace wslink {

// `address` is "host:port", "[v6]:port" or empty (the host name resolves as it is);
// nullopt when it is neither.
std::optional<LinkTarget> MakeTarget(const std::string& address, const std::string& ca_file,
                                     const std::string& host, int port, const std::string& path);

}  // namespace wslink
