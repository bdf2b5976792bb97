// The room's waiting red packets, oldest first, each with its countdown on the monotonic clock
// from the moment it was announced, so the seconds left are right whether or not an element
// shows them, and however often the element is built again. A grab's answer names its packet:
// that packet goes, wherever it stands. One grab in flight per packet. Plain state; the room
// window keeps it on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ruzerazo/session/records/red_packet_info.h"

class RedPacketList {
 public:
  using Clock = std::chrono::steady_clock;
  // A countdown is read as whole seconds up to a day; beyond that it is a day.
  static constexpr int64_t kLongestCountdown = 86400;
  // The element shows at most three digits of the count.
  static constexpr size_t kMostShownCount = 999;

  struct Packet {
    std::string id;
    Clock::time_point opens;
  };

  // False (nothing kept) for a packet without an id or one already waiting. A countdown that
  // is not a whole number of seconds from 0 counts as 0: the service decides.
  bool Add(const RedPacketInfo& info, Clock::time_point now);
  // False when no waiting packet has the id.
  bool Remove(const std::string& id);
  const Packet* First() const;
  size_t size() const { return packets_.size(); }
  bool empty() const { return packets_.empty(); }
  // Whole seconds until the packet opens, rounded up; 0 once open or for no such packet.
  int64_t SecondsLeft(const std::string& id, Clock::time_point now) const;
  // The count as the element shows it: at most 999.
  std::string CountText() const;

  // A grab is sent only when none of the packet is in flight.
  bool BeginGrab(const std::string& id);
  void EndGrab(const std::string& id);
  bool Grabbing(const std::string& id) const { return grabbing_.contains(id); }

  // The countdown as announced: seconds, when it is readable and in range.
  static std::optional<int64_t> ReadCountdown(const std::string& text);

 private:
  std::vector<Packet> packets_;
  std::set<std::string> grabbing_;
};
