// The player's side of the gift-player socket without Qt widgets: checking a received packet
// and keeping the tasks waiting to be played.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace vremo {

inline constexpr size_t kMaxWaiting = 20;

struct PlayerTask {
  std::string name;
  std::string id;
  std::string path;
  // When the player took the task from its socket.
  std::chrono::steady_clock::time_point received;
};

enum class PacketKind { kTask, kQuit, kRejected };

struct Packet {
  PacketKind kind = PacketKind::kRejected;
  PlayerTask task;     // kTask
  std::string reason;  // kRejected
};

// Reads one packet of `size` bytes (the buffer holds its first bytes).
Packet ParsePacket(std::span<const uint8_t> bytes, size_t size);

}  // namespace vremo
