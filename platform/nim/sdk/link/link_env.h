// What the client session needs of the SDK's thread: timers and links. The session runs on
// that thread alone; everything here is called there and calls back there. Tests put a
// hand-driven clock and scripted links behind the same interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nim_sdk {

// Where a link goes: the TCP endpoint, and the name the TLS certificate and the WebSocket
// handshake are checked against.
struct LinkTarget {
  std::string connect_host;  // name or address to resolve
  std::string connect_port;
  std::string server_name;  // TLS name, WebSocket Host
  std::string path;
  std::string ca_file;  // empty: the system's trust store
};

// Events of one link, in order: OnLinkOpen at most once, messages, then OnLinkClosed once,
// unless the owner closed the link first (then nothing more comes).
class LinkEvents {
 public:
  virtual void OnLinkOpen() = 0;
  virtual void OnLinkMessage(const std::string& text) = 0;
  // code: the IM result code of the failure (408, 415 or 10010).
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

}  // namespace nim_sdk
