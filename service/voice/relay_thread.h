// The voice relay on a thread of its own: its event loop and UDP socket, so that a packet never
// waits behind an HTTP request or an IM frame on the listener's thread. The relay's rules
// (RelayCore) are shared with the voice control under RelayCore's own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/voice/relay_core.h"

namespace talvo::service::voice {

class RelayThread {
 public:
  // Binds at once (port 0: a free one) and starts the thread; throws std::runtime_error when it
  // cannot bind. `on_ended` is called on the relay's thread for each session its sweep ends.
  RelayThread(const std::string& host, std::uint16_t port, RelayCore& core,
              std::function<void(const EndedSession&)> on_ended);
  ~RelayThread();
  RelayThread(const RelayThread&) = delete;
  RelayThread& operator=(const RelayThread&) = delete;

  std::uint16_t port() const;
  // Closes the socket and joins the thread; from any thread but the relay's own, more than once.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::service::voice
