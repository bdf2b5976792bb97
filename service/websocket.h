// WebSocket links as the service's handlers see them, without the networking library: the
// listener upgrades a request on a route's host and path and reports the link's life to the
// route's handler, on the listener's thread or on the loop the route names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace talvo::service {

class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  // Unique for the life of the service.
  virtual std::uint64_t id() const = 0;
  // Queues a text message; nothing happens once the link is closing or gone.
  virtual void Send(const std::string& text) = 0;
  // A closing handshake after what is queued.
  virtual void Close() = 0;
  // Drops the connection at once, as a failing network would.
  virtual void Cut() = 0;
};

using WebSocketPtr = std::shared_ptr<WebSocketConnection>;

class WebSocketHandler {
 public:
  virtual void OnOpen(const WebSocketPtr& link) = 0;
  virtual void OnMessage(const WebSocketPtr& link, const std::string& message, bool is_text) = 0;
  // Once per opened link, whichever side ended it; `reason` says how, for the log.
  virtual void OnClose(const WebSocketPtr& link, const std::string& reason) = 0;

 protected:
  ~WebSocketHandler() = default;
};

struct WebSocketRoute {
  std::string host;  // compared without regard to case
  std::string path;  // exact, without the query
  WebSocketHandler* handler = nullptr;
  std::size_t max_message_bytes = 64 * 1024;  // a larger message ends the link
  // Runs a task on the handler's own thread, in the order posted; empty: the listener's thread.
  std::function<void(std::function<void()>)> post;
};

}  // namespace talvo::service
