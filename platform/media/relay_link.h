// The client's end of the media link to the service's relay: one UDP socket connected to the
// relay's address, sealing what goes out under the session key with a fresh counter and
// opening what comes in (tag, session, replay window). The socket is non-blocking; its owner
// watches the descriptor and calls Receive when it is readable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/protocol/media_packet.h"

namespace media {

struct SessionParams {
  std::uint32_t session_id = 0;
  media_protocol::SessionKey key{};
  std::string relay_host = "127.0.0.1";
  std::uint16_t relay_port = 0;
};

struct ReceivedFrame {
  std::uint32_t stream = 0;
  std::uint32_t sequence = 0;
  std::uint32_t timestamp = 0;
  std::vector<std::uint8_t> payload;
};

class RelayLink {
 public:
  // Null with *error set when the address is not usable or no socket can be had.
  static std::unique_ptr<RelayLink> Open(const SessionParams& params, std::string* error);
  ~RelayLink();
  RelayLink(const RelayLink&) = delete;
  RelayLink& operator=(const RelayLink&) = delete;

  int fd() const { return fd_; }
  std::uint32_t session_id() const { return params_.session_id; }

  bool SendFrame(std::uint32_t stream, std::uint32_t sequence, std::uint32_t timestamp,
                 std::span<const std::uint8_t> payload);
  bool SendKeepAlive();

  // Reads every waiting datagram; good media frames go to `on_frame`. Returns how many
  // datagrams were dropped (not for this session, bad tag, replayed, malformed).
  int Receive(const std::function<void(ReceivedFrame)>& on_frame);

 private:
  RelayLink(int fd, SessionParams params) : fd_(fd), params_(std::move(params)) {}
  bool Send(const media_protocol::PacketHeader& header, std::span<const std::uint8_t> payload);

  int fd_;
  SessionParams params_;
  std::uint64_t next_counter_ = 1;
  media_protocol::ReplayWindow replay_;
};

}  // namespace media
