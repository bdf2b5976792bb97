// The voice relay's UDP socket on the service's loopback address, served on the loop it is
// given (the relay's own thread): each datagram goes through RelayCore and what it says to send is sent; a timer
// sweeps the sessions once a second.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/voice/relay_core.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace talvo::service::voice {

class RelaySocket {
 public:
  // Binds at once (port 0: a free one); throws std::runtime_error when it cannot.
  // `on_ended` hears of the sessions the sweep ends.
  RelaySocket(boost::asio::io_context& io, const std::string& host, std::uint16_t port, RelayCore& core,
              std::function<void(const EndedSession&)> on_ended = {});
  ~RelaySocket();
  RelaySocket(const RelaySocket&) = delete;
  RelaySocket& operator=(const RelaySocket&) = delete;

  std::uint16_t port() const;
  // On the loop's thread: who hears of the sessions the sweep ends from now on.
  void SetSessionEnded(std::function<void(const EndedSession&)> on_ended);
  // On the loop's thread: stops receiving and sweeping.
  void Close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace talvo::service::voice
