// The service's TLS listener: HTTP/1.1 with keep-alive on one loopback address. Each complete
// request is handed to the request handler on the listener's thread; its answer is written back.
// A WebSocket upgrade on a registered host and path becomes a link of that route's handler,
// on the same thread. Stopping closes every WebSocket link (bounded) before the loop ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/http_types.h"
#include "service/websocket.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace talvo::service {

struct ListenerConfig {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port
  std::string cert_pem_path;
  std::string key_pem_path;
};

class HttpsServer {
 public:
  using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;

  // Binds the listening socket at once; throws std::runtime_error when it cannot.
  HttpsServer(const ListenerConfig& config, RequestHandler handler);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::uint16_t port() const;

  // Before RunUntilStopped.
  void AddWebSocketRoute(WebSocketRoute route);
  // Runs on the listener's thread when stopping begins, before the links are closed.
  void AddStopHook(std::function<void()> hook);

  // Serves on the calling thread until SIGTERM or SIGINT arrives or Stop is called.
  void RunUntilStopped();
  // May be called from any thread.
  void Stop();

  // Runs a task on the listener's thread, at once or after a delay.
  void Post(std::function<void()> task);
  void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task);
  // The listener's loop, for other sockets served on its thread.
  boost::asio::io_context& io_context();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::service
