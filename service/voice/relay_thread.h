// The voice relay on a thread of its own: its event loop and UDP socket, so that a packet never
// waits behind an HTTP request or an IM frame on the listener's thread. The voice control runs
// on this loop too (tasks posted with Post), so that a login or a publish never waits there
// either. The relay's rules (RelayCore) keep their own lock for the operator's counts.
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
  // cannot bind.
  RelayThread(const std::string& host, std::uint16_t port, RelayCore& core);
  ~RelayThread();
  RelayThread(const RelayThread&) = delete;
  RelayThread& operator=(const RelayThread&) = delete;

  std::uint16_t port() const;
  // Runs `task` on the relay's thread, after the tasks and packets before it; from any thread.
  // False (and the task dropped unrun) once the thread is stopping.
  bool Post(std::function<void()> task);
  // Whether the calling thread is the relay's.
  bool OnRelayThread() const;
  // `on_ended` is called on the relay's thread for each session its sweep ends; from any thread.
  void SetSessionEnded(std::function<void(const EndedSession&)> on_ended);
  // Closes the socket and joins the thread; from any thread but the relay's own, more than once.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::service::voice
