// The service's TLS listener: HTTP/1.1 with keep-alive on one loopback address. Each complete
// request is handed to the request handler on the listener's thread; its answer is written back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/http_types.h"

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

  // Serves on the calling thread until SIGTERM or SIGINT arrives or Stop is called.
  void RunUntilStopped();
  // May be called from any thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::service
