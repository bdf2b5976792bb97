// A small HTTPS server on a free loopback port for tests of the transport: a certificate of
// its own (valid for talvo.example, *.talvo.example, localhost and 127.0.0.1), keep-alive
// connections, and answers chosen by the test. It can also hold a request unanswered until
// it stops, to provoke time-outs, or take a WebSocket upgrade and then read whatever comes
// without answering, to test a client's WebSocket link.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Tests point the client at this server with ScopedServiceEnv.
#include "scoped_service_env.h"

namespace talvo_test {

class LocalTlsServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
    std::string body;
    int connection = 0;  // which accepted connection carried it (1, 2, ...)

    // The value of the first header of that name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
  };

  struct Response {
    int status = 200;
    std::string body;
    std::string content_type = "application/json; charset=utf-8";
    bool hang = false;  // never answer (until the server stops)
    bool websocket = false;  // accept the upgrade, then read and drop until the peer goes

    static Response Hang() {
      Response response;
      response.hang = true;
      return response;
    }
    static Response WebSocket() {
      Response response;
      response.websocket = true;
      return response;
    }
  };

  using Handler = std::function<Response(const Request&)>;

  explicit LocalTlsServer(Handler handler);
  ~LocalTlsServer();
  LocalTlsServer(const LocalTlsServer&) = delete;
  LocalTlsServer& operator=(const LocalTlsServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // PEM file of the server's certificate, to be trusted by the client.
  const std::string& ca_file() const { return ca_file_; }

  int connections_accepted() const { return connections_.load(); }
  // Bytes read after WebSocket upgrades, over all connections (frames as they came).
  std::size_t websocket_bytes() const { return websocket_bytes_.load(); }
  std::vector<Request> requests() const;

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);

  Handler handler_;
  void* ssl_ctx_ = nullptr;  // SSL_CTX*
  int listen_fd_ = -1;
  int port_ = 0;
  std::string ca_file_;
  std::atomic<int> connections_{0};
  std::atomic<std::size_t> websocket_bytes_{0};

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<int> open_fds_;
  std::vector<Request> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace talvo_test
