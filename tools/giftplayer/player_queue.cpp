/*
 * Sorts the raw bytes of one packet into a quit request, a task or a rejection, checking the size
 * first, then the terminators, then the path. A packet starts out rejected, so a failed check only
 * has to fill in the reason.
 */
#include "tools/giftplayer/player_queue.h"

#include <cstring>
#include <string_view>

#include "platform/os/gift_player_socket.h"

namespace vremo {

namespace {

constexpr size_t kNameSize = 50;
constexpr size_t kIdSize = 65;
constexpr size_t kPathSize = 260;
// The fields lie back to back: the name at 0, the id at 50, the path at 115, ending at 375.
static_assert(kNameSize + kIdSize + kPathSize == nos::kGiftPlayerRecordSize);

// The text of a field up to its NUL; nothing when the field holds none.
std::optional<std::string> Field(std::span<const uint8_t> bytes, size_t offset, size_t size) {
  std::string_view field(reinterpret_cast<const char*>(bytes.data()) + offset, size);
  size_t nul = field.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  return std::string(field.substr(0, nul));
}

}  // namespace

Packet ParsePacket(std::span<const uint8_t> bytes, size_t size) {
  Packet packet;
  const std::string_view quit = nos::kGiftPlayerQuit;
  if (size == quit.size() && bytes.size() >= quit.size() &&
      std::memcmp(bytes.data(), quit.data(), quit.size()) == 0) {
    packet.kind = PacketKind::kQuit;
    return packet;
  }
  if (size != nos::kGiftPlayerRecordSize || bytes.size() < size) {
    packet.reason = "size " + std::to_string(size);
    return packet;
  }
  // The size check above guarantees a whole record here, so no field reaches past the buffer.
  auto name = Field(bytes, 0, kNameSize);
  auto id = Field(bytes, kNameSize, kIdSize);
  auto path = Field(bytes, kNameSize + kIdSize, kPathSize);
  if (!name || !id || !path) {
    packet.reason = "field without NUL";
    return packet;
  }
  if (path->empty()) {
    packet.reason = "empty path";
    return packet;
  }
  packet.kind = PacketKind::kTask;
  packet.task = {std::move(*name), std::move(*id), std::move(*path)};
  return packet;
}

}  // namespace vremo
