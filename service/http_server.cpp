#include "service/http_server.h"

#include <csignal>
#include <deque>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "platform/wslink/tls_byte_stream.h"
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
constexpr std::uint64_t kBodyLimit = 8 * 1024 * 1024;

// The HTTP status that answers a request the parser refused, or nullopt for a connection that
// ended or failed (nothing to answer).
std::optional<http::status> StatusForParseError(const beast::error_code& ec) {
  if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) {
    return std::nullopt;
  }
  switch (static_cast<http::error>(ec.value())) {
    case http::error::header_limit:
      return http::status::request_header_fields_too_large;
    case http::error::body_limit:
      return http::status::payload_too_large;
    case http::error::end_of_stream:
    case http::error::partial_message:
    case http::error::need_more:
    case http::error::need_buffer:
    case http::error::buffer_overflow:
      return std::nullopt;
    default:  // a junk request line, a bad header, broken chunking ...
      return http::status::bad_request;
  }
}

std::string HostWithoutPort(beast::string_view host) {
  std::string text(host);
  if (!text.empty() && text.front() == '[') return text.substr(0, text.find(']') + 1);
  return text.substr(0, text.find(':'));
}

HttpRequest ToHttpRequest(const http::request<http::string_body>& req) {
  HttpRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  out.host = HostWithoutPort(req[http::field::host]);
  for (const auto& field : req) {
    out.headers[std::string(field.name_string())] = std::string(field.value());
  }
  out.body = req.body();
  return out;
}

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

// One client connection: TLS handshake, then requests one after the other while the client
// keeps the connection alive.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, ssl::context& tls, const HttpsServer::RequestHandler& handler,
          Upgrades& upgrades)
      : stream_(std::move(socket), tls), delay_timer_(stream_.get_executor()), handler_(handler),
        upgrades_(upgrades) {}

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
    parser_->body_limit(kBodyLimit);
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
      if (const WebSocketRoute* route = upgrades_.Find(request)) {
        std::cerr << "talvo-service: UPGRADE " << request.host << request.Path() << std::endl;
        StartWebSocketSession(std::move(stream_), std::move(req), *route, upgrades_.registry);
        return;
      }
    }
    HttpResponse answer;
    try {
      answer = handler_(request);
    } catch (const std::exception& e) {
      std::cerr << "talvo-service: request failed: " << e.what() << std::endl;
      answer = HttpResponse{500, "text/plain; charset=utf-8", "internal error"};
    }
    response_.emplace(static_cast<http::status>(answer.status), req.version());
    response_->set(http::field::server, "talvo-service");
    response_->set(http::field::content_type, answer.content_type);
    response_->keep_alive(req.keep_alive());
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
    std::cerr << "talvo-service: refused a malformed request (" << ec.message() << "): "
              << static_cast<int>(*status) << std::endl;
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
  const HttpsServer::RequestHandler& handler_;
  Upgrades& upgrades_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  std::shared_ptr<http::response<http::empty_body>> continue_;
};

}  // namespace

struct HttpsServer::Impl {
  Impl(const ListenerConfig& config, RequestHandler h)
      : tls(ssl::context::tls_server), handler(std::move(h)), acceptor(io),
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

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        // Answers go out whole at once: a large one split over segments must not wait for the
        // client's delayed acknowledgement (IM batches, chat-room lists).
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(std::move(socket), tls, handler, upgrades)->Start();
      }
      Accept();
    });
  }

  // Stops accepting, runs the stop hooks, closes every WebSocket link and ends the loop once
  // they are closed (or after a bound).
  void Shutdown() {
    if (stopping) return;
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    signals.cancel(ignored);
    for (auto& hook : stop_hooks) hook();
    links_deadline.expires_after(kLinksCloseTimeout);
    links_deadline.async_wait([this](beast::error_code ec) {
      if (!ec) io.stop();
    });
    upgrades.registry.CloseAll([this] { io.stop(); });
  }

  // Declared so that the loop (and with it every session) goes before the TLS context, the
  // handler and the routes that sessions refer to.
  ssl::context tls;
  RequestHandler handler;
  Upgrades upgrades;
  std::vector<std::function<void()>> stop_hooks;
  bool stopping = false;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer links_deadline{io};
};

HttpsServer::HttpsServer(const ListenerConfig& config, RequestHandler handler)
    : impl_(std::make_unique<Impl>(config, std::move(handler))) {}

HttpsServer::~HttpsServer() = default;

std::uint16_t HttpsServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

void HttpsServer::RunUntilStopped() {
  impl_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) impl_->Shutdown();
  });
  impl_->Accept();
  impl_->io.run();
}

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
