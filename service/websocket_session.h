// The service's end of one WebSocket link (Boost.Beast), and the registry of open links that
// lets the listener close them all before it stops. Included by the listener only.
// A link is served on its connection's pool thread; its handler hears of it on the service's
// thread (or the loop its route names), in order, and what the handler asks of it (send, close, cut) is passed back to the
// link's thread. The registry lives on the service's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "platform/wslink/tls_byte_stream.h"
#include "service/websocket.h"

namespace talvo::service {

class WebSocketSession;

class WebSocketRegistry {
 public:
  // A link added once closing began is closed at once.
  void Add(std::uint64_t id, const std::weak_ptr<WebSocketSession>& session);
  void Remove(std::uint64_t id);
  bool empty() const { return sessions_.empty(); }
  // Starts a closing handshake ("going away") on every open link; `drained` runs once the last
  // one has ended (at once when there is none).
  void CloseAll(std::function<void()> drained);

 private:
  std::map<std::uint64_t, std::weak_ptr<WebSocketSession>> sessions_;
  std::function<void()> drained_;
  bool closing_ = false;
};

// Takes the TLS stream over (on its thread) and answers the upgrade request; the route's
// handler hears of the link from then on, on `service`'s thread.
void StartWebSocketSession(wslink::TlsByteStream stream,
                           boost::beast::http::request<boost::beast::http::string_body> request,
                           const WebSocketRoute& route, WebSocketRegistry& registry,
                           boost::asio::io_context& service);

}  // namespace talvo::service
