// The media packet between a client and the service's voice relay (UDP).
//
//   0  version          u8   (kPacketVersion)
//   1  session id       u32  the sender's session (to the relay) or the receiver's (from it)
//   5  counter          u64  strictly increasing per session and direction; the GCM nonce
//  13  stream number    u32  0 for a keep-alive, which carries no payload
//  17  sequence         u32  per published stream
//  21  media timestamp  u32  in 48 kHz samples
//  25  payload          sealed with AES-128-GCM under the session key, the 25 header bytes as
//                       associated data, followed by the 16-byte tag
//
// Numbers are big-endian. Both directions use the session key; the nonce carries the
// direction, so a counter value used upwards never repeats a nonce downwards.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace media_protocol {

inline constexpr std::uint8_t kPacketVersion = 1;
inline constexpr std::size_t kHeaderSize = 25;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kKeySize = 16;
// The largest Opus packet of one frame.
inline constexpr std::size_t kMaxPayloadSize = 1275;
inline constexpr std::size_t kMinPacketSize = kHeaderSize + kTagSize;
inline constexpr std::size_t kMaxPacketSize = kHeaderSize + kMaxPayloadSize + kTagSize;
// Stream number of a keep-alive.
inline constexpr std::uint32_t kKeepAliveStream = 0;

using SessionKey = std::array<std::uint8_t, kKeySize>;

enum class Direction : std::uint8_t { kToRelay = 1, kFromRelay = 2 };

struct PacketHeader {
  std::uint32_t session_id = 0;
  std::uint64_t counter = 0;
  std::uint32_t stream = kKeepAliveStream;
  std::uint32_t sequence = 0;
  std::uint32_t timestamp = 0;

  bool operator==(const PacketHeader&) const = default;
};

enum class HeaderCheck { kOk, kShort, kLong, kUnknownVersion };

// The header of a datagram, after checking its size and version; the tag is not looked at.
HeaderCheck ReadHeader(std::span<const std::uint8_t> packet, PacketHeader* header);

// The datagram for `header` and `payload` (at most kMaxPayloadSize bytes; a longer one gives
// an empty vector).
std::vector<std::uint8_t> SealPacket(const PacketHeader& header,
                                     std::span<const std::uint8_t> payload,
                                     const SessionKey& key, Direction direction);

// The payload of a datagram sealed under `key` in `direction`; nullopt when its size or
// version is wrong or its tag does not match (tampered, another key, another direction).
std::optional<std::vector<std::uint8_t>> OpenPacket(std::span<const std::uint8_t> packet,
                                                    const SessionKey& key, Direction direction);

// Session keys travel as 32 hexadecimal digits.
std::optional<SessionKey> ParseSessionKey(std::string_view hex);
std::string SessionKeyToHex(const SessionKey& key);
// A key from the system's random source.
SessionKey NewSessionKey();

// Counters seen from one sender: a counter is fresh when it is above every counter seen so
// far, or within the last kWindow of them and not seen yet. Check before the tag is known to
// be good; Accept only after.
class ReplayWindow {
 public:
  static constexpr std::uint64_t kWindow = 128;

  bool IsFresh(std::uint64_t counter) const;
  // Records `counter`; false (and nothing recorded) when it was not fresh.
  bool Accept(std::uint64_t counter);

 private:
  bool Seen(std::uint64_t counter) const;

  std::uint64_t highest_ = 0;  // 0: nothing seen; counters start at 1
  std::bitset<kWindow> seen_;  // bit i: counter highest_ - i was seen
};

}  // namespace media_protocol
