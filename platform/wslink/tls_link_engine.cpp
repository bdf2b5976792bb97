// The engine of libtalvo_tls_link.so (tls_link_engine.h): WebSocket links over TLS on a thread of
// its own, their events relayed to the LinkThread that asked for them.
#include "platform/wslink/tls_link_engine.h"

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "platform/wslink/websocket_link.h"

namespace wslink {
namespace {

namespace asio = boost::asio;

// The owner's side of one link, on the LinkThread only: whom its events go to, until the link
// is destroyed or has closed.
struct EventRelay {
  LinkEvents* events;
};

// One link on the engine's thread: the WebSocket and the events it gives, passed on.
class EngineLink final : public LinkEvents {
 public:
  EngineLink(std::shared_ptr<EventRelay> relay, LinkPoster post)
      : relay_(std::move(relay)), post_(std::move(post)) {}

  void OnLinkOpen() override {
    post_([relay = relay_] {
      if (relay->events) relay->events->OnLinkOpen();
    });
  }
  void OnLinkMessage(const std::string& text) override {
    post_([relay = relay_, text] {
      if (relay->events) relay->events->OnLinkMessage(text);
    });
  }
  void OnLinkClosed(int code) override {
    post_([relay = relay_, code] {
      if (LinkEvents* events = std::exchange(relay->events, nullptr)) events->OnLinkClosed(code);
    });
  }

  std::unique_ptr<LinkTransport> socket;  // on the engine's thread only

 private:
  const std::shared_ptr<EventRelay> relay_;
  const LinkPoster post_;
};

// The owner's handle: sends and the close go to the engine's thread.
class EngineTransport final : public LinkTransport {
 public:
  EngineTransport(asio::io_context& io, std::shared_ptr<EventRelay> relay,
                  std::shared_ptr<EngineLink> link)
      : io_(io), relay_(std::move(relay)), link_(std::move(link)) {}
  ~EngineTransport() override {
    relay_->events = nullptr;
    asio::post(io_, [link = std::move(link_)] { link->socket.reset(); });
  }
  void Send(const std::string& text) override {
    asio::post(io_, [link = link_, text] {
      if (link->socket) link->socket->Send(text);
    });
  }

 private:
  asio::io_context& io_;
  const std::shared_ptr<EventRelay> relay_;
  std::shared_ptr<EngineLink> link_;
};

class Engine final : public LinkMaker {
 public:
  explicit Engine(LinkPoster post) : post_(std::move(post)), thread_([this] { io_.run(); }) {}

  // The links still open are dropped without a closing handshake, as a LinkThread's own are
  // when it stops.
  ~Engine() override {
    asio::post(io_, [this] {
      for (const auto& weak : links_) {
        if (auto link = weak.lock()) link->socket.reset();
      }
      io_.stop();
    });
    thread_.join();
  }

  std::unique_ptr<LinkTransport> Connect(const LinkTarget& target, LinkEvents& events) override {
    auto relay = std::make_shared<EventRelay>(EventRelay{&events});
    auto link = std::make_shared<EngineLink>(relay, post_);
    asio::post(io_, [this, link, target] {
      std::erase_if(links_, [](const std::weak_ptr<EngineLink>& weak) { return weak.expired(); });
      links_.push_back(link);
      link->socket = ConnectWebSocket(io_, target, *link);
    });
    return std::make_unique<EngineTransport>(io_, std::move(relay), std::move(link));
  }

 private:
  const LinkPoster post_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
  std::vector<std::weak_ptr<EngineLink>> links_;  // on the engine's thread only
  std::thread thread_;  // last: it runs the loop above
};

}  // namespace
}  // namespace wslink

extern "C" __attribute__((visibility("default"))) wslink::LinkMaker* talvo_tls_link_engine(
    std::size_t size, const wslink::LinkPoster* post) {
  static_assert(std::is_same_v<decltype(&talvo_tls_link_engine), wslink::TlsLinkEngineFunction>);
  if (size != sizeof(wslink::LinkPoster) || !post || !*post) return nullptr;
  return std::make_unique<wslink::Engine>(*post).release();
}
