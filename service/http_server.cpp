#include "service/http_server.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "platform/wslink/tls_byte_stream.h"
#include "service/http_request_reader.h"
#include "service/websocket_session.h"

namespace talvo::service {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
constexpr auto kIdleTimeout = std::chrono::seconds(120);
constexpr auto kShutdownTimeout = std::chrono::seconds(5);
// How long stopping waits for the WebSocket links' closing handshakes.
constexpr auto kLinksCloseTimeout = std::chrono::seconds(3);

// The WebSocket routes and the links open on them.
struct Upgrades {
  std::deque<WebSocketRoute> routes;  // a deque: sessions keep references to their route
  WebSocketRegistry registry;

  const WebSocketRoute* Find(const HttpRequest& request) const {
    for (const WebSocketRoute& route : routes) {
      if (beast::iequals(route.host, request.host) && route.path == request.Path()) return &route;
    }
    return nullptr;
  }
};

// What every connection shares: set before the first is accepted, read-only after.
struct Serving {
  const HttpsServer::RequestHandler& handler;
  const HttpsServer::RequestFilter& runs_anywhere;
  Upgrades& upgrades;
  asio::io_context& service;  // the service's thread
};

// One client connection on a thread of the pool: TLS handshake, then requests one after the
// other while the client keeps the connection alive.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, ssl::context& tls, const Serving& serving)
      : stream_(std::move(socket), tls), delay_timer_(stream_.get_executor()), serving_(serving) {}

  wslink::TlsByteStream::executor_type executor() { return stream_.get_executor(); }

  void Start() {
    beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
    stream_.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](beast::error_code ec) {
                              if (!ec) self->ReadHeader();
                            });
  }

 private:
  void ReadHeader() {
    parser_.emplace();
    ConfigureRequestParser(*parser_);
    beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->OnHeader(ec);
                            });
  }

  void OnHeader(beast::error_code ec) {
    if (ec) return Refuse(ec);
    // curl asks before sending a larger body; answer at once instead of letting it wait.
    if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
      continue_ = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                       parser_->get().version());
      http::async_write(stream_, *continue_,
                        [self = shared_from_this()](beast::error_code wec, std::size_t) {
                          if (wec) return self->Close(wec);
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->OnRequest(ec);
                     });
  }

  void OnRequest(beast::error_code ec) {
    if (ec) return Refuse(ec);
    http::request<http::string_body> req = parser_->release();
    HttpRequest request = ToHttpRequest(req);
    if (beast::websocket::is_upgrade(req)) {
      if (const WebSocketRoute* route = serving_.upgrades.Find(request)) {
        std::cerr << "talvo-service: UPGRADE " + request.host + request.Path() + "\n";
        StartWebSocketSession(std::move(stream_), std::move(req), *route, serving_.upgrades.registry,
                              serving_.service);
        return;
      }
    }
    const unsigned version = req.version();
    const bool keep_alive = req.keep_alive();
    if (serving_.runs_anywhere && serving_.runs_anywhere(request)) {
      return Respond(Handle(request), version, keep_alive);
    }
    // Handled on the service's thread; answered back on this connection's thread.
    asio::post(serving_.service, [self = shared_from_this(), request = std::move(request), version,
                                  keep_alive]() mutable {
      HttpResponse answer = self->Handle(request);
      asio::post(self->stream_.get_executor(),
                 [self, answer = std::move(answer), version, keep_alive]() mutable {
                   self->Respond(std::move(answer), version, keep_alive);
                 });
    });
  }

  HttpResponse Handle(const HttpRequest& request) const {
    try {
      return serving_.handler(request);
    } catch (const std::exception& e) {
      std::cerr << "talvo-service: request failed: " + std::string(e.what()) + "\n";
      return HttpResponse{500, "text/plain; charset=utf-8", "internal error"};
    }
  }

  void Respond(HttpResponse answer, unsigned version, bool keep_alive) {
    response_.emplace(static_cast<http::status>(answer.status), version);
    response_->set(http::field::server, "talvo-service");
    response_->set(http::field::content_type, answer.content_type);
    response_->keep_alive(keep_alive);
    response_->body() = std::move(answer.body);
    response_->prepare_payload();
    if (answer.delay > std::chrono::milliseconds::zero()) {
      // The connection's idle timer would cut a long delay short.
      beast::get_lowest_layer(stream_).expires_never();
      delay_timer_.expires_after(answer.delay);
      delay_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec) return self->Close(ec);
        self->WriteResponse();
      });
      return;
    }
    WriteResponse();
  }

  void WriteResponse() {
    beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
    http::async_write(stream_, *response_,
                      [self = shared_from_this()](beast::error_code wec, std::size_t) {
                        self->OnWritten(wec);
                      });
  }

  void OnWritten(beast::error_code ec) {
    if (ec) return Close(ec);
    if (!response_->keep_alive()) return Close({});
    response_.reset();
    ReadHeader();
  }

  // A request the parser refused gets its HTTP error, then the connection closes (what follows
  // on it cannot be read as requests any more); a connection that just ended is closed.
  void Refuse(beast::error_code ec) {
    const std::optional<http::status> status = StatusForParseError(ec);
    if (!status) return Close(ec);
    std::cerr << "talvo-service: refused a malformed request (" + ec.message() +
                     "): " + std::to_string(static_cast<int>(*status)) + "\n";
    response_.emplace(*status, 11);
    response_->set(http::field::server, "talvo-service");
    response_->set(http::field::content_type, "text/plain; charset=utf-8");
    response_->keep_alive(false);
    response_->body() = std::string(http::obsolete_reason(*status)) + "\n";
    response_->prepare_payload();
    WriteResponse();
  }

  void Close(beast::error_code ec) {
    if (ec == asio::error::operation_aborted) return;
    beast::get_lowest_layer(stream_).expires_after(kShutdownTimeout);
    stream_.async_shutdown([self = shared_from_this()](beast::error_code) {
      beast::get_lowest_layer(self->stream_).close();
    });
  }

  wslink::TlsByteStream stream_;
  asio::steady_timer delay_timer_;
  beast::flat_buffer buffer_;
  const Serving& serving_;
  std::optional<RequestParser> parser_;
  std::optional<http::response<http::string_body>> response_;
  std::shared_ptr<http::response<http::empty_body>> continue_;
};

}  // namespace

struct HttpsServer::Impl {
  Impl(const ListenerConfig& config, RequestHandler h, RequestFilter filter)
      : tls(ssl::context::tls_server), handler(std::move(h)), runs_anywhere(std::move(filter)),
        pool_size(config.pool_threads > 0
                      ? config.pool_threads
                      : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   kMaxPoolThreads)),
        signals(io, SIGINT, SIGTERM) {
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    tls.use_certificate_chain_file(config.cert_pem_path);
    tls.use_private_key_file(config.key_pem_path, ssl::context::pem);

    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address(config.host, ec), config.port);
    if (ec) throw std::runtime_error("bad listen address " + config.host);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint, ec);
    if (ec) throw std::runtime_error("cannot bind " + config.host + ":" +
                                     std::to_string(config.port) + ": " + ec.message());
    acceptor.listen(asio::socket_base::max_listen_connections);
  }

  ~Impl() { StopPool(); }

  void Accept() {
    // Connections go to the pool's threads in turn, each served by its thread alone: a loop of
    // its own per thread, so that no completion wakes another thread.
    asio::io_context& next = *pool[next_pool++ % pool.size()];
    acceptor.async_accept(next, [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        // Answers go out whole at once: a large one split over segments must not wait for the
        // client's delayed acknowledgement (IM batches, chat-room lists).
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(std::move(socket), tls, serving);
        asio::dispatch(session->executor(), [session] { session->Start(); });
      }
      Accept();
    });
  }

  void StartPool() {
    for (auto& loop : pool) {
      pool_work.emplace_back(loop->get_executor());
      pool_threads.emplace_back([&loop = *loop] { loop.run(); });
    }
    accept_work.emplace(accept_io.get_executor());
    accept_thread = std::thread([this] { accept_io.run(); });
  }

  // After the service's loop: what connections are left go with the pool's loops.
  void StopPool() {
    accept_work.reset();
    accept_io.stop();
    if (accept_thread.joinable()) accept_thread.join();
    pool_work.clear();
    for (auto& loop : pool) loop->stop();
    for (auto& thread : pool_threads) {
      if (thread.joinable()) thread.join();
    }
    pool_threads.clear();
  }

  static std::vector<std::unique_ptr<asio::io_context>> MakePool(int size) {
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int i = 0; i < size; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    return loops;
  }

  // Stops accepting, runs the stop hooks, closes every WebSocket link and ends the loop once
  // they are closed (or after a bound).
  void Shutdown() {
    if (stopping) return;
    stopping = true;
    beast::error_code ignored;
    asio::post(accept_io, [this] {
      beast::error_code ignored;
      acceptor.close(ignored);
    });
    signals.cancel(ignored);
    for (auto& hook : stop_hooks) hook();
    links_deadline.expires_after(kLinksCloseTimeout);
    links_deadline.async_wait([this](beast::error_code ec) {
      if (!ec) io.stop();
    });
    upgrades.registry.CloseAll([this] { io.stop(); });
  }

  // Declared so that the loops (and with them every session) go before the TLS context, the
  // handler and the routes that sessions refer to; the service's loop first, as its queue may
  // hold connections of the pool's.
  ssl::context tls;
  RequestHandler handler;
  RequestFilter runs_anywhere;
  Upgrades upgrades;
  std::vector<std::function<void()>> stop_hooks;
  bool stopping = false;
  const int pool_size;
  std::vector<std::unique_ptr<asio::io_context>> pool = MakePool(pool_size);
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> pool_work;
  std::vector<std::thread> pool_threads;
  std::size_t next_pool = 0;
  asio::io_context io;
  const Serving serving{handler, runs_anywhere, upgrades, io};
  // On a thread of its own, not the service's nor a pool thread: a new connection (a voice
  // link's above all) is taken while they are busy.
  asio::io_context accept_io{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> accept_work;
  std::thread accept_thread;
  tcp::acceptor acceptor{accept_io};
  asio::signal_set signals;
  asio::steady_timer links_deadline{io};
};

HttpsServer::HttpsServer(const ListenerConfig& config, RequestHandler handler,
                         RequestFilter runs_anywhere)
    : impl_(std::make_unique<Impl>(config, std::move(handler), std::move(runs_anywhere))) {}

HttpsServer::~HttpsServer() = default;

std::uint16_t HttpsServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

void HttpsServer::RunUntilStopped() {
  impl_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) impl_->Shutdown();
  });
  impl_->StartPool();
  asio::post(impl_->accept_io, [this] { impl_->Accept(); });
  impl_->io.run();
  impl_->StopPool();
}

int HttpsServer::pool_threads() const { return impl_->pool_size; }

void HttpsServer::Stop() {
  asio::dispatch(impl_->io, [this] { impl_->Shutdown(); });
}

void HttpsServer::AddWebSocketRoute(WebSocketRoute route) {
  impl_->upgrades.routes.push_back(std::move(route));
}

void HttpsServer::AddStopHook(std::function<void()> hook) {
  impl_->stop_hooks.push_back(std::move(hook));
}

void HttpsServer::Post(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

void HttpsServer::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<asio::steady_timer>(impl_->io, delay);
  timer->async_wait([timer, task = std::move(task)](beast::error_code ec) {
    if (!ec) task();
  });
}

asio::io_context& HttpsServer::io_context() { return impl_->io; }

}  // namespace talvo::service
