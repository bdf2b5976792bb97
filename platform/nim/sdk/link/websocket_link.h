// The IM link's transport: a WebSocket over TLS (Boost.Beast), driven by the SDK thread's
// io_context. The only file of the SDK that includes Beast.
#pragma once

#include <memory>

#include "platform/nim/sdk/link/link_env.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace nim_sdk {

// Starts resolving, connecting and both handshakes; events follow on the io_context's thread.
// The server's certificate is checked against target.server_name, with target.ca_file (else the
// system's store) as the trust anchor.
std::unique_ptr<LinkTransport> ConnectWebSocket(boost::asio::io_context& io,
                                                const LinkTarget& target, LinkEvents& events);

}  // namespace nim_sdk
