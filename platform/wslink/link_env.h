// A client's WebSocket links to the service and the thread they run on, as their users see
// them: timers and links. A client runs on that thread alone; everything here is called there
// and calls back there. Tests put a hand-driven clock and scripted links behind the same
// interface. Shared by the IM SDK's link and the voice control link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wslink {

// Where a link goes: the TCP endpoint, and the name the TLS certificate and the WebSocket
// handshake are checked against.
struct LinkTarget {
  std::string connect_host;  // name or address to resolve
  std::string connect_port;
  std::string server_name;  // TLS name, WebSocket Host
  std::string path;
  std::string ca_file;  // empty: the system's trust store
  std::size_t max_message_bytes = 64 * 1024;  // a larger message from the server ends the link
};

// Why a link failed (OnLinkClosed's code); the values are the IM SDK's codes for the same.
inline constexpr int kFailNoRoute = 10010;   // the address cannot be reached at all
inline constexpr int kFailTimeout = 408;     // a time-out
inline constexpr int kFailLinkFailed = 415;  // refused, reset, TLS, a refused upgrade, a lost link

// Events of one link, in order: OnLinkOpen at most once, messages, then OnLinkClosed once,
// unless the owner closed the link first (then nothing more comes).
class LinkEvents {
 public:
  virtual void OnLinkOpen() = 0;
  virtual void OnLinkMessage(const std::string& text) = 0;
  // code: kFailNoRoute, kFailTimeout or kFailLinkFailed.
  virtual void OnLinkClosed(int code) = 0;

 protected:
  ~LinkEvents() = default;
};

// One link. Destroying it closes it; no event arrives after that, even from inside an event.
class LinkTransport {
 public:
  virtual ~LinkTransport() = default;
  virtual void Send(const std::string& text) = 0;
};

class LinkEnv {
 public:
  using TimerId = std::uint64_t;  // never 0

  virtual ~LinkEnv() = default;
  // Runs `task` once after `delay_ms`, on the SDK's thread, unless cancelled first.
  virtual TimerId StartTimer(int delay_ms, std::function<void()> task) = 0;
  // Cancelling a timer that ran or was cancelled already does nothing.
  virtual void CancelTimer(TimerId timer) = 0;
  // Starts a link; its events go to `events` until the link is destroyed.
  virtual std::unique_ptr<LinkTransport> Connect(const LinkTarget& target, LinkEvents& events) = 0;
};

}  // namespace wslink
