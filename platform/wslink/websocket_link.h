// A client's WebSocket over TLS (Boost.Beast), driven by its link thread's io_context. With
// tls_byte_stream.cpp beneath it, the only file of the clients that includes Beast.
#pragma once

#include <memory>

#include <boost/system/error_code.hpp>

#include "platform/wslink/link_env.h"
#include "platform/wslink/link_thread.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace wslink {

// The code of a failure while the link is being made: an address that cannot be reached at all
// is kFailNoRoute, a time-out kFailTimeout, anything else (refused, reset, TLS, a refused
// upgrade) kFailLinkFailed.
int ConnectFailureCode(const boost::system::error_code& error);

// Starts resolving, connecting and both handshakes; events follow on the io_context's thread.
// The server's certificate is checked against target.server_name, with target.ca_file (else the
// system's store) as the trust anchor.
std::unique_ptr<LinkTransport> ConnectWebSocket(boost::asio::io_context& io,
                                                const LinkTarget& target, LinkEvents& events);

// A LinkThread's links made on its own loop, events and all: its program carries the TLS
// stack (OpenSSL) from its start.
std::unique_ptr<LinkMaker> InLoopLinks(boost::asio::io_context& io, LinkPoster post);

}  // namespace wslink
