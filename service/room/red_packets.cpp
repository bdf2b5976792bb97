/*
 * Keeps the packets in memory, each sum cut into shares when it is added, so a grab only moves one
 * ready share to the grabber and shares left plus shares grabbed stay equal to the total. A map
 * finds packets by id, while a separate id list remembers the order they came in. No balance
 * changes here; Take just reports the amount.
 */
#include "service/room/red_packets.h"

#include <algorithm>
#include <utility>

namespace talvo::service {

RedPackets::RedPackets(Draw draw) : draw_(std::move(draw)) {}

std::vector<std::int64_t> RedPackets::Cut(std::int64_t total, int shares, const Draw& draw) {
  // One diamond each, the rest cut at shares - 1 random points of [0, rest].
  const std::int64_t rest = total - shares;
  std::vector<std::int64_t> cuts;
  for (int i = 1; i < shares; ++i) {
    cuts.push_back(static_cast<std::int64_t>(draw(static_cast<std::uint64_t>(rest) + 1)));
  }
  // Sorted, so that every gap is zero or more: total 10 in 3 shares leaves rest 7, and cuts 5 and
  // 2 become 2, 5, giving 3, 4 and 3.
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::int64_t> out;
  std::int64_t last = 0;
  for (std::int64_t cut : cuts) {
    out.push_back(1 + cut - last);
    last = cut;
  }
  out.push_back(1 + rest - last);
  return out;
}

std::string RedPackets::Add(const std::string& room_id, const std::string& from_token, std::int64_t total,
                            int shares, std::chrono::seconds countdown, Clock::time_point now) {
  Packet packet;
  packet.id = "rp" + std::to_string(next_id_++);
  packet.room_id = room_id;
  packet.from_token = from_token;
  packet.total = total;
  packet.opens = now + countdown;
  packet.shares = Cut(total, shares, draw_);
  order_.push_back(packet.id);
  // Copied first, since the move below may empty the packet's id.
  const std::string id = packet.id;
  packets_.emplace(id, std::move(packet));
  return id;
}

RedPackets::GrabResult RedPackets::Take(const std::string& packet_id, const std::string& token,
                                        Clock::time_point now) {
  const auto found = packets_.find(packet_id);
  if (found == packets_.end()) return {Grab::kNoPacket, 0};
  Packet& packet = found->second;
  if (now < packet.opens) return {Grab::kNotYet, 0};
  // Tested before emptiness, so an earlier grabber gets kAgain even once the shares are gone.
  if (packet.grabbed.contains(token)) return {Grab::kAgain, 0};
  if (packet.shares.empty()) return {Grab::kEmpty, 0};
  const std::int64_t diamonds = packet.shares.back();
  packet.shares.pop_back();
  packet.grabbed[token] = diamonds;
  return {Grab::kGot, diamonds};
}

std::optional<RedPackets::Packet> RedPackets::Find(const std::string& packet_id) const {
  const auto found = packets_.find(packet_id);
  if (found == packets_.end()) return std::nullopt;
  return found->second;
}

std::vector<RedPackets::Packet> RedPackets::InRoom(const std::string& room_id) const {
  std::vector<Packet> out;
  for (const std::string& id : order_) {
    // Cannot throw while Add enters each id in both containers.
    const Packet& packet = packets_.at(id);
    if (packet.room_id == room_id) out.push_back(packet);
  }
  return out;
}

}  // namespace talvo::service
