/*
 * Runs one client link from name lookup to closed socket as a chain of asynchronous steps, each
 * started by the handler of the one before: resolve, connect, TLS handshake, WebSocket upgrade,
 * then a read loop beside a write queue. Handlers hold a shared pointer to the link, so it can
 * outlive its transport handle until the last of them has run. The flags open_, writing_ and
 * closing_ decide what a call or a late handler may still do. Nothing here is locked, so sends,
 * closing and handlers must run on the io_context's thread.
 */
#include "platform/wslink/websocket_link.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/wslink/tls_byte_stream.h"

namespace wslink {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// How long a closing handshake may take before the socket is simply closed.
constexpr auto kCloseTimeout = std::chrono::seconds(3);

class WebSocketLink : public std::enable_shared_from_this<WebSocketLink> {
 public:
  WebSocketLink(asio::io_context& io, LinkTarget target, LinkEvents& events)
      : io_(io),
        target_(std::move(target)),
        tls_(ssl::context::tls_client),
        resolver_(io),
        events_(&events) {}

  // Needs a shared_ptr to own the link already, since shared_from_this throws otherwise; that is
  // why the constructor does not do this work.
  void Start() {
    error_code error;
    tls_.set_verify_mode(ssl::verify_peer, error);
    if (!error) {
      if (target_.ca_file.empty()) {
        tls_.set_default_verify_paths(error);
      } else {
        tls_.load_verify_file(target_.ca_file, error);
      }
    }
    if (error) {
      // Posted rather than called, so OnLinkClosed cannot run before ConnectWebSocket has returned
      // the transport.
      asio::post(io_, [self = shared_from_this()] { self->Fail(kFailLinkFailed); });
      return;
    }
    // Built after the context is set up: an OpenSSL connection takes its verify mode from the
    // context when it is created.
    ws_.emplace(io_, tls_);
    resolver_.async_resolve(
        target_.connect_host, target_.connect_port,
        [self = shared_from_this()](error_code ec, tcp::resolver::results_type r) {
          self->OnResolved(ec, std::move(r));
        });
  }

  void Send(const std::string& text) {
    if (closing_) return;
    outbox_.push_back(text);
    // A size of 1 means the queue was empty, so no write is under way. A second text sent
    // meanwhile makes it 2 and waits for OnWritten.
    if (open_ && outbox_.size() == 1) WriteNext();
  }

  // The owner lets go: no more events; the link is closed with a closing handshake when it is
  // open, else at once.
  void Close() {
    events_ = nullptr;
    if (closing_) return;
    closing_ = true;
    // A frame being written keeps its text until the write is done: the write reads from it.
    outbox_.erase(writing_ ? outbox_.begin() + 1 : outbox_.begin(), outbox_.end());
    // Cancelling ends the pending step with an error; its handler finds closing_ set and reports
    // nothing.
    if (!open_) {
      resolver_.cancel();
      CloseSocket();
      return;
    }
    // With a write under way, OnWritten starts the closing handshake once the frame is out.
    if (!writing_) CloseHandshake();
  }

 private:
  void OnResolved(const error_code& error, tcp::resolver::results_type results) {
    if (closing_) return;
    if (error) return Fail(kFailNoRoute);
    beast::get_lowest_layer(*ws_).async_connect(
        results, [self = shared_from_this()](error_code ec, const tcp::endpoint&) {
          self->OnConnected(ec);
        });
  }

  void OnConnected(const error_code& error) {
    if (closing_) return;
    if (error) return Fail(ConnectFailureCode(error));
    // Requests and answers are sent as soon as they are written (no Nagle delay).
    error_code ignored;
    beast::get_lowest_layer(*ws_).socket().set_option(tcp::no_delay(true), ignored);
    auto& tls_stream = ws_->next_layer();
    // server_name goes into SNI, the certificate check and the upgrade's Host header, while
    // connect_host is used just for the lookup, so the two may differ.
    if (!SSL_set_tlsext_host_name(tls_stream.native_handle(), target_.server_name.c_str())) {
      return Fail(kFailLinkFailed);
    }
    tls_stream.next_layer().set_verify_callback(
        ssl::host_name_verification(target_.server_name));
    tls_stream.async_handshake(
        ssl::stream_base::client,
        [self = shared_from_this()](error_code ec) { self->OnTlsHandshake(ec); });
  }

  void OnTlsHandshake(const error_code& error) {
    if (closing_) return;
    if (error) return Fail(ConnectFailureCode(error));
    websocket::stream_base::timeout timeouts{};
    // Beast applies this limit to the upgrade as well as to the closing handshake, so an upgrade
    // unanswered for 3 seconds fails with kFailTimeout.
    timeouts.handshake_timeout = kCloseTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_->set_option(timeouts);
    ws_->read_message_max(target_.max_message_bytes);
    ws_->text(true);
    ws_->async_handshake(target_.server_name, target_.path,
                         [self = shared_from_this()](error_code ec) { self->OnUpgraded(ec); });
  }

  void OnUpgraded(const error_code& error) {
    if (closing_) return;
    if (error) return Fail(ConnectFailureCode(error));
    open_ = true;
    ReadNext();
    if (events_) events_->OnLinkOpen();
    // OnLinkOpen may have closed the link or sent a text. If that text was the first in the queue,
    // Send has started its write already, and Beast allows one write at a time.
    if (!closing_ && !outbox_.empty() && !writing_) WriteNext();
  }

  void ReadNext() {
    ws_->async_read(inbox_,
                    [self = shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const error_code& error) {
    if (error) {
      if (closing_) return CloseSocket();
      return Fail(kFailLinkFailed);
    }
    // Copied out and consumed first, because the next read fills the same buffer before the event
    // is handed over.
    std::string text = beast::buffers_to_string(inbox_.data());
    inbox_.consume(inbox_.size());
    ReadNext();
    if (events_) events_->OnLinkMessage(text);
  }

  void WriteNext() {
    writing_ = true;
    ws_->async_write(
        asio::buffer(outbox_.front()),
        [self = shared_from_this()](error_code ec, std::size_t) { self->OnWritten(ec); });
  }

  void OnWritten(const error_code& error) {
    writing_ = false;
    // The written text stays at the front here; the link is going away and nothing more is taken
    // from the queue.
    if (closing_) {
      if (error) return CloseSocket();
      return CloseHandshake();
    }
    if (error) return Fail(kFailLinkFailed);
    outbox_.pop_front();
    if (!outbox_.empty()) WriteNext();
  }

  void CloseHandshake() {
    ws_->async_close(websocket::close_code::normal,
                     [self = shared_from_this()](error_code) { self->CloseSocket(); });
  }

  void Fail(int code) {
    // events_ is cleared before the call, so OnLinkClosed comes at most once and its receiver may
    // destroy the transport from inside it: Close then finds closing_ set and returns.
    LinkEvents* events = events_;
    events_ = nullptr;
    closing_ = true;
    outbox_.clear();
    resolver_.cancel();
    CloseSocket();
    if (events) events->OnLinkClosed(code);
  }

  void CloseSocket() {
    if (!ws_) return;
    error_code ignored;
    beast::get_lowest_layer(*ws_).socket().close(ignored);
  }

  asio::io_context& io_;
  const LinkTarget target_;
  ssl::context tls_;
  tcp::resolver resolver_;
  // Empty until Start gets past the certificate setup, which CloseSocket allows for. Declared
  // after tls_, so it is destroyed before the context it uses.
  std::optional<websocket::stream<TlsByteStream>> ws_;
  beast::flat_buffer inbox_;
  // While writing_ is set, the front is the text being written and must stay in place.
  std::deque<std::string> outbox_;
  LinkEvents* events_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
};

// The session's handle: letting go of it closes the link.
class WebSocketTransport : public LinkTransport {
 public:
  explicit WebSocketTransport(std::shared_ptr<WebSocketLink> link) : link_(std::move(link)) {}
  ~WebSocketTransport() override { link_->Close(); }
  void Send(const std::string& text) override { link_->Send(text); }

 private:
  std::shared_ptr<WebSocketLink> link_;
};

class InLoopMaker final : public LinkMaker {
 public:
  explicit InLoopMaker(asio::io_context& io) : io_(io) {}
  std::unique_ptr<LinkTransport> Connect(const LinkTarget& target, LinkEvents& events) override {
    return ConnectWebSocket(io_, target, events);
  }

 private:
  asio::io_context& io_;
};

}  // namespace

int ConnectFailureCode(const error_code& error) {
  if (error == asio::error::network_unreachable || error == asio::error::host_unreachable ||
      error == asio::error::network_down) {
    return kFailNoRoute;
  }
  // The first is the system's own time-out, the second the one Beast raises when a limit set on
  // the stream runs out.
  if (error == asio::error::timed_out || error == beast::error::timeout) {
    return kFailTimeout;
  }
  return kFailLinkFailed;
}

std::unique_ptr<LinkTransport> ConnectWebSocket(asio::io_context& io, const LinkTarget& target,
                                                LinkEvents& events) {
  auto link = std::make_shared<WebSocketLink>(io, target, events);
  link->Start();
  return std::make_unique<WebSocketTransport>(std::move(link));
}

// The poster is not needed: the handlers already run on the loop that `io` drives.
std::unique_ptr<LinkMaker> InLoopLinks(asio::io_context& io, LinkPoster) {
  return std::make_unique<InLoopMaker>(io);
}

}  // namespace wslink
