// The relay's UDP packets as the relay and the clients read them: header, tag and payload of
// any datagram, and session keys as they travel in hexadecimal.
#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "platform/media/protocol/media_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mp = media_protocol;
  const std::span<const std::uint8_t> packet(data, size);
  mp::PacketHeader header;
  const mp::HeaderCheck check = mp::ReadHeader(packet, &header);
  const mp::SessionKey key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const mp::Direction direction : {mp::Direction::kToRelay, mp::Direction::kFromRelay}) {
    const auto payload = mp::OpenPacket(packet, key, direction);
    if (payload && (check != mp::HeaderCheck::kOk || payload->size() > mp::kMaxPayloadSize)) {
      std::abort();
    }
  }
  // Sealed and opened again, the header and payload come back as they were.
  if (check == mp::HeaderCheck::kOk && size >= mp::kHeaderSize) {
    const std::size_t payload_size = std::min(size - mp::kHeaderSize, mp::kMaxPayloadSize);
    const std::span<const std::uint8_t> payload(data + mp::kHeaderSize, payload_size);
    const auto sealed = mp::SealPacket(header, payload, key, mp::Direction::kFromRelay);
    const auto opened = mp::OpenPacket(sealed, key, mp::Direction::kFromRelay);
    mp::PacketHeader read_back;
    if (!opened || !std::equal(opened->begin(), opened->end(), payload.begin(), payload.end()) ||
        mp::ReadHeader(sealed, &read_back) != mp::HeaderCheck::kOk || !(read_back == header)) {
      std::abort();
    }
  }
  const auto parsed = mp::ParseSessionKey(talvo_fuzz::Text(data, size));
  if (parsed && mp::ParseSessionKey(mp::SessionKeyToHex(*parsed)) != parsed) std::abort();
  return 0;
}
