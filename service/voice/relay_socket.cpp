/*
 * Carries datagrams between a UDP socket and RelayCore on an Asio loop. Two chains of handlers run
 * side by side: one receives, passes the datagram to OnPacket, sends the results and receives
 * again; the other waits on the timer, sweeps and waits again. A single buffer and sender endpoint
 * are enough, since the next receive starts only after the last datagram is dealt with. Each
 * pending handler shares ownership of Impl, which therefore outlives RelaySocket until the
 * cancelled handlers have run. RelayCore is held by reference and has to outlive the socket's use
 * of it.
 */
#include "service/voice/relay_socket.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <stdexcept>

namespace talvo::service::voice {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

constexpr auto kSweepInterval = std::chrono::seconds(1);

UdpAddress FromEndpoint(const udp::endpoint& endpoint) {
  UdpAddress address;
  address.port = endpoint.port();
  if (endpoint.address().is_v4()) {
    const auto bytes = endpoint.address().to_v4().to_bytes();
    // The other twelve bytes stay zero, so equal IPv4 addresses compare equal as whole arrays.
    std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
  } else {
    address.v6 = true;
    const auto bytes = endpoint.address().to_v6().to_bytes();
    std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
  }
  return address;
}

udp::endpoint ToEndpoint(const UdpAddress& address) {
  if (!address.v6) {
    asio::ip::address_v4::bytes_type bytes;
    // The count is the target's size: 4 of the 16 bytes here, all 16 for IPv6 below.
    std::copy_n(address.bytes.begin(), bytes.size(), bytes.begin());
    return {asio::ip::address_v4(bytes), address.port};
  }
  asio::ip::address_v6::bytes_type bytes;
  std::copy_n(address.bytes.begin(), bytes.size(), bytes.begin());
  return {asio::ip::address_v6(bytes), address.port};
}

}  // namespace

struct RelaySocket::Impl : std::enable_shared_from_this<Impl> {
  Impl(asio::io_context& io, RelayCore& relay, std::function<void(const EndedSession&)> ended)
      : socket(io), timer(io), core(relay), on_ended(std::move(ended)) {}

  void Receive() {
    socket.async_receive_from(asio::buffer(buffer), sender, [self = shared_from_this()](auto error, std::size_t size) {
      // Closing completes the pending receive with an error. Without this return the handler would
      // start another on the closed socket, which fails at once, and the loop would never run dry.
      if (self->closed) return;
      if (!error) {
        const auto out = self->core.OnPacket(std::span<const std::uint8_t>(self->buffer.data(), size),
                                              FromEndpoint(self->sender), RelayCore::Clock::now());
        for (const Outgoing& packet : out) {
          boost::system::error_code ignored;  // a receiver gone away loses this packet only
          self->socket.send_to(asio::buffer(packet.packet), ToEndpoint(packet.to), 0, ignored);
        }
      }
      // Also reached after an error, so that one failed receive does not end the relay's
      // listening.
      self->Receive();
    });
  }

  void Sweep() {
    timer.expires_after(kSweepInterval);
    timer.async_wait([self = shared_from_this()](auto error) {
      if (error || self->closed) return;
      for (const EndedSession& ended : self->core.Sweep(RelayCore::Clock::now())) {
        // The core has released its lock by now, so the callback may call back into it.
        if (self->on_ended) self->on_ended(ended);
      }
      self->Sweep();
    });
  }

  udp::socket socket;
  asio::steady_timer timer;
  RelayCore& core;
  std::function<void(const EndedSession&)> on_ended;
  // One byte more than the largest packet, so a longer datagram shows as too long.
  std::array<std::uint8_t, media_protocol::kMaxPacketSize + 1> buffer;
  udp::endpoint sender;
  bool closed = false;
};

RelaySocket::RelaySocket(asio::io_context& io, const std::string& host, std::uint16_t port, RelayCore& core,
                         std::function<void(const EndedSession&)> on_ended)
    : impl_(std::make_shared<Impl>(io, core, std::move(on_ended))) {
  boost::system::error_code error;
  const udp::endpoint endpoint(asio::ip::make_address(host, error), port);
  // Each step runs only if the one before succeeded, so the exception carries the first failure.
  if (!error) impl_->socket.open(endpoint.protocol(), error);
  if (!error) impl_->socket.bind(endpoint, error);
  if (error) throw std::runtime_error("voice relay cannot bind " + host + ":" + std::to_string(port) + ": " + error.message());
  impl_->Receive();
  impl_->Sweep();
}

RelaySocket::~RelaySocket() { Close(); }

void RelaySocket::SetSessionEnded(std::function<void(const EndedSession&)> on_ended) {
  impl_->on_ended = std::move(on_ended);
}

// With port 0 requested, this gives the port the system chose; after Close the lookup fails and
// the result is 0.
std::uint16_t RelaySocket::port() const {
  boost::system::error_code error;
  return impl_->socket.local_endpoint(error).port();
}

void RelaySocket::Close() {
  if (impl_->closed) return;
  // Set before the cancelling, for a timer handler already queued with success is stopped only by
  // this flag.
  impl_->closed = true;
  boost::system::error_code ignored;
  impl_->timer.cancel();
  impl_->socket.close(ignored);
}

}  // namespace talvo::service::voice
