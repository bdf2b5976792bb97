// The service's TLS listener: HTTP/1.1 with keep-alive on one loopback address. Connections are
// accepted on a thread of their own and served by a small pool of threads (TLS, parsing,
// writing answers), each connection by one at a time. A complete request is handed to the
// request handler on a pool thread when the request filter says it may run anywhere, else on
// the service's one thread (the one that runs RunUntilStopped), and its answer is written back
// when done. A WebSocket upgrade on a registered host and path becomes a link of that route's
// handler, which hears of it on the service's thread (or the loop the route names), each link's
// messages in the order they came. Stopping closes every WebSocket link (bounded) before the
// loop ends.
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
  int pool_threads = 0;  // 0: the machine's cores, at most kMaxPoolThreads
};

inline constexpr int kMaxPoolThreads = 8;

class HttpsServer {
 public:
  using RequestHandler = std::function<HttpResponse(const HttpRequest&)>;
  // True for a request whose handling is thread-safe: it runs on the pool thread that read it.
  using RequestFilter = std::function<bool(const HttpRequest&)>;

  // Binds the listening socket at once; throws std::runtime_error when it cannot. Without a
  // filter every request is handled on the service's thread.
  HttpsServer(const ListenerConfig& config, RequestHandler handler, RequestFilter runs_anywhere = {});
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

  // How many threads serve the connections.
  int pool_threads() const;

  // Runs a task on the service's thread, at once or after a delay.
  void Post(std::function<void()> task);
  void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task);
  // The service thread's loop, for other sockets served on it.
  boost::asio::io_context& io_context();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::service
