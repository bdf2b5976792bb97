/*
 * Serves one upgraded TLS stream as a WebSocket link and carries its events to the route's
 * handler. After the handshake a session joins the registry, reports the opening and reads message
 * after message until a read fails, when Finish reports the close. Handlers hold a Handle, whose
 * calls are posted to the link's executor, so the session's plain fields need no lock. Pending
 * operations keep the session alive, while the registry and the handles refer to it weakly.
 */
#include "service/websocket_session.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "service/websocket_options.h"

namespace talvo::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using error_code = boost::system::error_code;

namespace {

std::atomic<std::uint64_t> next_link_id{1};

// What handlers hold: it does not keep the session (and its socket) alive, so nothing of a link
// outlives the listener's loop.
class Handle : public WebSocketConnection {
 public:
  Handle(std::uint64_t id, std::weak_ptr<WebSocketSession> session)
      : id_(id), session_(std::move(session)) {}
  std::uint64_t id() const override { return id_; }
  void Send(const std::string& text) override;
  void Close() override;
  void Cut() override;

 private:
  const std::uint64_t id_;
  std::weak_ptr<WebSocketSession> session_;
};

}  // namespace

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(wslink::TlsByteStream stream, const WebSocketRoute& route,
                   WebSocketRegistry& registry, asio::io_context& service)
      : ws_(std::move(stream)), executor_(ws_.get_executor()), route_(route), registry_(registry),
        service_(service), id_(next_link_id++) {}

  // Runs the task on the link's thread, from any thread.
  template <typename Task>
  void OnStrand(Task task) {
    asio::post(executor_, [self = shared_from_this(), task = std::move(task)]() mutable { task(*self); });
  }

  void Accept(http::request<http::string_body> request) {
    // This cannot move to the constructor: weak_from_this is empty until a shared_ptr owns the
    // object.
    handle_ = std::make_shared<Handle>(id_, weak_from_this());
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(5);
    // With pings on, Beast sends one after half of this time without traffic, at 30 s, and ends
    // the link after the full 60 s of silence.
    timeouts.idle_timeout = std::chrono::seconds(60);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::server, "talvo-service");
    }));
    ApplyReadOptions(ws_, route_);
    ws_.async_accept(request, [self = shared_from_this()](error_code ec) { self->OnAccepted(ec); });
  }

  void Send(const std::string& text) {
    if (closing_ || finished_) return;
    outbox_.push_back(text);
    // Beast allows one write at a time, so a message that comes during a write waits in outbox_
    // and OnWritten goes on with it.
    if (!writing_) WriteNext();
  }

  void Close(websocket::close_code code) {
    if (closing_ || finished_) return;
    // From here Send drops new messages, but those already queued still go out: with three in
    // outbox_, OnWritten sends all three and then starts the close.
    closing_ = true;
    close_code_ = code;
    if (!writing_) StartClose();
  }

  // Closes the socket without a closing handshake and leaves finished_ alone: the read under way
  // then fails, and OnRead calls Finish, which tells the handler.
  void Cut() {
    if (finished_) return;
    cut_ = true;
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void OnAccepted(const error_code& error) {
    // A failed handshake ends here: no registry entry, no OnOpen, and so no OnClose.
    if (error) {
      error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      return;
    }
    asio::post(service_, [this_link = weak_from_this(), id = id_, &registry = registry_] {
      registry.Add(id, this_link);
    });
    ToHandler([handle = handle_, handler = route_.handler] { handler->OnOpen(handle); });
    ReadNext();
  }

  void ReadNext() {
    ws_.async_read(inbox_,
                   [self = shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const error_code& error) {
    if (error) return Finish(Reason(error));
    // Both the bytes and got_text belong to the message just read, so they are taken before
    // consume and the next read.
    ToHandler([handle = handle_, handler = route_.handler,
               message = beast::buffers_to_string(inbox_.data()), text = ws_.got_text()] {
      handler->OnMessage(handle, message, text);
    });
    inbox_.consume(inbox_.size());
    if (!finished_) ReadNext();
  }

  // OnWritten, not this method, takes the message off the queue: asio::buffer only points at its
  // bytes, and push_back on a deque does not move the elements already there.
  void WriteNext() {
    writing_ = true;
    ws_.async_write(
        asio::buffer(outbox_.front()),
        [self = shared_from_this()](error_code ec, std::size_t) { self->OnWritten(ec); });
  }

  void OnWritten(const error_code& error) {
    writing_ = false;
    if (error) return Cut();
    outbox_.pop_front();
    if (!outbox_.empty()) return WriteNext();
    if (closing_) StartClose();
  }

  void StartClose() {
    ws_.async_close(close_code_, [self = shared_from_this()](error_code ec) {
      if (ec) self->Cut();
      // Otherwise the read under way ends with the peer's answer to the close.
    });
  }

  // The handler hears of the link on its route's loop, or on the service's thread.
  template <typename Task>
  void ToHandler(Task task) {
    if (route_.post) return route_.post(std::move(task));
    asio::post(service_, std::move(task));
  }

  std::string Reason(const error_code& error) const {
    // The order matters: Cut makes the read fail with a plain socket error, so the flags are
    // tested before the error. A link cut during a close reports "cut".
    if (cut_) return "cut";
    if (closing_) return "closed by the service";
    if (error == websocket::error::closed) return "closed by the client";
    return error.message();
  }

  void Finish(const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    outbox_.clear();
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    ToHandler([handle = handle_, handler = route_.handler, reason] { handler->OnClose(handle, reason); });
    asio::post(service_, [id = id_, &registry = registry_] { registry.Remove(id); });
  }

  websocket::stream<wslink::TlsByteStream> ws_;
  const wslink::TlsByteStream::executor_type executor_;
  const WebSocketRoute& route_;
  WebSocketRegistry& registry_;
  asio::io_context& service_;
  const std::uint64_t id_;
  std::shared_ptr<Handle> handle_;
  beast::flat_buffer inbox_;
  std::deque<std::string> outbox_;
  websocket::close_code close_code_ = websocket::close_code::normal;
  bool writing_ = false;
  bool closing_ = false;
  bool cut_ = false;
  bool finished_ = false;
};

namespace {

void Handle::Send(const std::string& text) {
  if (auto session = session_.lock()) {
    session->OnStrand([text](WebSocketSession& link) { link.Send(text); });
  }
}

void Handle::Close() {
  if (auto session = session_.lock()) {
    session->OnStrand([](WebSocketSession& link) { link.Close(websocket::close_code::normal); });
  }
}

void Handle::Cut() {
  if (auto session = session_.lock()) {
    session->OnStrand([](WebSocketSession& link) { link.Cut(); });
  }
}

}  // namespace

void WebSocketRegistry::Add(std::uint64_t id, const std::weak_ptr<WebSocketSession>& session) {
  // A late link is entered before it is closed, so that a pending drained callback waits for its
  // Remove as well.
  sessions_[id] = session;
  if (!closing_) return;
  if (auto link = session.lock()) {
    link->OnStrand([](WebSocketSession& l) { l.Close(websocket::close_code::going_away); });
  }
}

void WebSocketRegistry::Remove(std::uint64_t id) {
  sessions_.erase(id);
  if (sessions_.empty() && drained_) {
    // The callback is moved out and the member cleared before the call, so it runs once even if it
    // calls the registry again.
    auto drained = std::move(drained_);
    drained_ = nullptr;
    drained();
  }
}

void WebSocketRegistry::CloseAll(std::function<void()> drained) {
  closing_ = true;
  if (sessions_.empty()) {
    if (drained) drained();
    return;
  }
  drained_ = std::move(drained);
  // Close is only posted to the link's thread, so no entry leaves sessions_ during this loop.
  for (const auto& [id, weak] : sessions_) {
    if (auto session = weak.lock()) {
      session->OnStrand([](WebSocketSession& link) { link.Close(websocket::close_code::going_away); });
    }
  }
}

void StartWebSocketSession(wslink::TlsByteStream stream,
                           http::request<http::string_body> request, const WebSocketRoute& route,
                           WebSocketRegistry& registry, asio::io_context& service) {
  // The shared_ptr made here goes at the end of the statement; from then on the accept's
  // completion handler keeps the session alive.
  std::make_shared<WebSocketSession>(std::move(stream), route, registry, service)
      ->Accept(std::move(request));
}

}  // namespace talvo::service
