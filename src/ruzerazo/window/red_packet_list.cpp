/*
 * Fixes each packet's opening time once, when it is added, so later questions only compare it with
 * the `now` the caller passes in and nothing has to tick. Ids with a grab in flight live in a set
 * beside the list: BeginGrab consults both, and Remove clears the id from both.
 */
#include "ruzerazo/window/red_packet_list.h"

#include <algorithm>
#include <charconv>

std::optional<int64_t> RedPacketList::ReadCountdown(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first non-digit, so "12s" ends short of the text and is refused. The sign
  // test also refuses "-0".
  if (text.empty() || text.front() == '-' || end != text.data() + text.size()) return std::nullopt;
  // A number too large for int64_t leaves `value` at 0, so it needs its own answer before the
  // clamp.
  if (error == std::errc::result_out_of_range) return kLongestCountdown;
  if (error != std::errc()) return std::nullopt;
  return std::min(value, kLongestCountdown);
}

bool RedPacketList::Add(const RedPacketInfo& info, Clock::time_point now) {
  if (info.packet_id.empty()) return false;
  const bool known = std::any_of(packets_.begin(), packets_.end(),
                                 [&](const Packet& packet) { return packet.id == info.packet_id; });
  if (known) return false;
  const int64_t seconds = ReadCountdown(info.countdown).value_or(0);
  packets_.push_back(Packet{info.packet_id, now + std::chrono::seconds(seconds)});
  return true;
}

bool RedPacketList::Remove(const std::string& id) {
  grabbing_.erase(id);
  return std::erase_if(packets_, [&](const Packet& packet) { return packet.id == id; }) > 0;
}

const RedPacketList::Packet* RedPacketList::First() const { return packets_.empty() ? nullptr : &packets_.front(); }

int64_t RedPacketList::SecondsLeft(const std::string& id, Clock::time_point now) const {
  for (const Packet& packet : packets_) {
    if (packet.id != id) continue;
    if (packet.opens <= now) return 0;
    // Rounding up turns 1.2 s into 2, so 0 appears only once the packet is open.
    const auto left = std::chrono::ceil<std::chrono::seconds>(packet.opens - now);
    return left.count();
  }
  return 0;
}

std::string RedPacketList::CountText() const { return std::to_string(std::min(packets_.size(), kMostShownCount)); }

bool RedPacketList::BeginGrab(const std::string& id) {
  const bool waiting = std::any_of(packets_.begin(), packets_.end(), [&](const Packet& packet) { return packet.id == id; });
  return waiting && grabbing_.insert(id).second;
}

void RedPacketList::EndGrab(const std::string& id) { grabbing_.erase(id); }
