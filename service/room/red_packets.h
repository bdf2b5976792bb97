// Red packets: a sum of diamonds a member puts into a room, cut into random shares of at least
// one diamond; once its countdown is over each member of the room grabs one share, at most once.
// Plain state on the caller's clock and random draw; runs on the listener's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace talvo::service {

class RedPackets {
 public:
  using Clock = std::chrono::steady_clock;
  // A number from 0 to `below` - 1.
  using Draw = std::function<std::uint64_t(std::uint64_t below)>;

  struct Packet {
    std::string id;
    std::string room_id;
    std::string from_token;
    std::int64_t total = 0;
    Clock::time_point opens;
    std::vector<std::int64_t> shares;  // not grabbed yet, in the order they are handed out
    std::map<std::string, std::int64_t> grabbed;  // token -> diamonds
  };
  enum class Grab { kGot, kNoPacket, kNotYet, kAgain, kEmpty };
  struct GrabResult {
    Grab outcome = Grab::kNoPacket;
    std::int64_t diamonds = 0;
  };

  explicit RedPackets(Draw draw);

  // `total` cut into `shares` random shares of at least 1 (1 <= shares <= total); the packet's id.
  std::string Add(const std::string& room_id, const std::string& from_token, std::int64_t total,
                  int shares, std::chrono::seconds countdown, Clock::time_point now);
  GrabResult Take(const std::string& packet_id, const std::string& token, Clock::time_point now);
  std::optional<Packet> Find(const std::string& packet_id) const;
  // The room's packets, oldest first.
  std::vector<Packet> InRoom(const std::string& room_id) const;

  // Random shares of at least 1 summing to `total`.
  static std::vector<std::int64_t> Cut(std::int64_t total, int shares, const Draw& draw);

 private:
  Draw draw_;
  std::int64_t next_id_ = 1;
  std::map<std::string, Packet> packets_;
  std::vector<std::string> order_;
};

}  // namespace talvo::service
