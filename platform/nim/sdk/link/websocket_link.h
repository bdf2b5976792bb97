// The IM link's transport: a WebSocket over TLS (Boost.Beast), driven by the SDK thread's
// io_context. The only file of the SDK that includes Beast.
#pragma once

#include <memory>

#include <boost/system/error_code.hpp>

#include "platform/nim/sdk/link/link_env.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace nim_sdk {

// The IM code of a failure while the link is being made: an address that cannot be reached at
// all is no route (10010), a time-out a time-out (408), anything else (refused, reset, TLS, a
// refused upgrade) a failed link (415).
int ConnectFailureCode(const boost::system::error_code& error);

// Starts resolving, connecting and both handshakes; events follow on the io_context's thread.
// The server's certificate is checked against target.server_name, with target.ca_file (else the
// system's store) as the trust anchor.
std::unique_ptr<LinkTransport> ConnectWebSocket(boost::asio::io_context& io,
                                                const LinkTarget& target, LinkEvents& events);

}  // namespace nim_sdk
