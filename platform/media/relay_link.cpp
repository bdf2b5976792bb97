/*
 * Carries sealed packets over one connected UDP socket. SendFrame and SendKeepAlive give a packet
 * the next counter and leave sealing and sending to Send; Receive goes the other way, from header
 * checks through opening to the frame callback. The counter and the replay window are plain
 * members without a lock, so the owner must keep calls from overlapping.
 */
#include "platform/media/relay_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace media {

namespace mp = media_protocol;

std::unique_ptr<RelayLink> RelayLink::Open(const SessionParams& params, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // Numeric host and port only: a host name is refused instead of starting a name lookup that
  // could block.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(params.relay_port);
  if (params.relay_port == 0 || getaddrinfo(params.relay_host.c_str(), port.c_str(), &hints, &found) != 0) {
    *error = "relay address " + params.relay_host + ":" + port + " is not usable";
    return nullptr;
  }
  const int fd = socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Connected, so the kernel passes on only what comes from the relay.
  const bool connected = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  if (!connected) {
    *error = std::string("relay socket: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  return std::unique_ptr<RelayLink>(new RelayLink(fd, params));
}

RelayLink::~RelayLink() { close(fd_); }

bool RelayLink::Send(const mp::PacketHeader& header, std::span<const std::uint8_t> payload) {
  const std::vector<std::uint8_t> packet = mp::SealPacket(header, payload, params_.key, mp::Direction::kToRelay);
  if (packet.empty()) return false;
  // A full socket buffer or an unreachable relay loses this frame only; the next may pass.
  return send(fd_, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
         static_cast<ssize_t>(packet.size());
}

bool RelayLink::SendFrame(std::uint32_t stream, std::uint32_t sequence, std::uint32_t timestamp,
                          std::span<const std::uint8_t> payload) {
  // Keep-alives own this stream number and are the packets sent without a payload, so a frame may
  // use neither. A refused frame takes no counter.
  if (stream == mp::kKeepAliveStream || payload.empty()) return false;
  // The counter moves on even if sealing or sending then fails, so a later packet never repeats
  // it.
  return Send({params_.session_id, next_counter_++, stream, sequence, timestamp}, payload);
}

bool RelayLink::SendKeepAlive() {
  return Send({params_.session_id, next_counter_++, mp::kKeepAliveStream, 0, 0}, {});
}

int RelayLink::Receive(const std::function<void(ReceivedFrame)>& on_frame) {
  int dropped = 0;
  // One byte more than the largest packet, so a longer datagram shows as too long.
  std::array<std::uint8_t, mp::kMaxPacketSize + 1> buffer;
  for (;;) {
    // With MSG_TRUNC recv returns the datagram's real length even when the buffer cut it short.
    // The span below is therefore limited to the buffer, while the size check uses the real
    // length.
    const ssize_t size = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (size < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: all read. ECONNREFUSED: no relay listening yet; keep-alives go on trying.
      break;
    }
    const std::span<const std::uint8_t> packet(buffer.data(), std::min<std::size_t>(size, buffer.size()));
    mp::PacketHeader header;
    // These checks need no decryption, so stale or foreign datagrams are dropped cheaply.
    if (static_cast<std::size_t>(size) > mp::kMaxPacketSize || mp::ReadHeader(packet, &header) != mp::HeaderCheck::kOk ||
        header.session_id != params_.session_id || !replay_.IsFresh(header.counter)) {
      ++dropped;
      continue;
    }
    auto payload = mp::OpenPacket(packet, params_.key, mp::Direction::kFromRelay);
    // IsFresh was asked before the packet was opened; Accept is reached only afterwards, so a
    // datagram that fails to open never has its counter accepted.
    if (!payload || !replay_.Accept(header.counter)) {
      ++dropped;
      continue;
    }
    // A keep-alive that passed the checks is neither a frame nor a drop.
    if (header.stream == mp::kKeepAliveStream) continue;
    on_frame({header.stream, header.sequence, header.timestamp, std::move(*payload)});
  }
  return dropped;
}

}  // namespace media
