// The room-command engine: the seats, wait lists, host seat and blind-date section of every
// room, and the rules a posted command must pass. Plain state, no network: the endpoint glue
// (endpoints/room_commands.cpp) feeds it posted commands and broadcasts what it accepts as
// notification 312. Runs on the listener's thread.
#pragma once

#include <json/value.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvo::service {

// What the engine needs to know of a room from the store.
struct CommandRoom {
  std::string room_id;
  std::string title;
  std::string tag;
  int templet = 0;
  std::string owner_token;
  std::string host_token;  // the listed host
  std::vector<std::string> admin_tokens;
};

// The user fields a broadcast carries.
struct CommandUser {
  std::string token;
  std::string nickname;
  std::string avatar;
  std::string gender;
  std::string birthday;
  std::string vip_level;
};

struct CommandInput {
  std::string sender;  // session token
  std::string cmd;
  std::string seat_index;
  std::string seat_type;
  std::string relation_index;
  std::string relation_token;
};

struct CommandOutcome {
  bool accepted = false;
  // Accepted with nothing to tell: a take-down of a user who already left that seat.
  bool broadcast = true;
  std::string refusal;  // a readable text when refused
  Json::Value info;     // the broadcast record (RoomCommandInfo) when accepted
  enum class ChatMute { kNone, kSet, kLift } chat_mute = ChatMute::kNone;
  std::string chat_mute_token;
};

class RoomCommandEngine {
 public:
  using UserLookup = std::function<std::optional<CommandUser>(const std::string& token)>;
  using MemberCheck = std::function<bool(const std::string& token)>;
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // `now` times the blind-date select section ("surplusTime"); the steady clock by default.
  explicit RoomCommandEngine(UserLookup users, Now now = Clock::now);
  // Whether `token` holds an unexpired guard seat of `level` (1 to 3) for `host_token`. Without
  // one set nobody holds any: a radio room's speak request for a guard seat is then refused.
  using GuardCheck = std::function<bool(const std::string& host_token, const std::string& token, int level)>;
  void SetGuardCheck(GuardCheck check) { guard_check_ = std::move(check); }

  // Versions count from 0 again at every start: the epoch, new at each start and stated beside
  // every version, tells a client that versions it saw before mean nothing now.
  const std::string& epoch() const { return epoch_; }

  // Checks and applies one posted command.
  CommandOutcome Apply(const CommandRoom& room, const CommandInput& input,
                       const MemberCheck& is_member);
  // The room as its information reply carries it (the keys of a RoomState).
  Json::Value StateJson(const CommandRoom& room) const;
  // A member left the room (asked, kicked or his link was lost): he gives up his seat, the host
  // seat and his wait-list places. The "00" record to broadcast, or nullopt when he held none.
  std::optional<Json::Value> MemberGone(const CommandRoom& room, const std::string& token);
  // The room's title, tag or template changed: the "23" record to broadcast.
  Json::Value InfoChanged(const CommandRoom& room, const std::string& by);
  // A gift of `charm` from `giver` to `receiver`: it adds to the receiver's seat (when he has
  // one) and to the giver's and receiver's totals in the room.
  struct GiftTotals {
    std::int64_t seat_charm = 0;     // the receiver's seat after the gift (0 off seat)
    std::int64_t received = 0;       // everything the receiver got in the room
    std::int64_t given = 0;          // everything the giver gave in the room
    // The first of the room's charm (received) or contribution (given) ranking, when this gift
    // made someone else first; empty otherwise.
    std::string new_charm_top;
    std::string new_richer_top;
  };
  GiftTotals AddGift(const std::string& room_id, const std::string& giver,
                     const std::string& receiver, std::int64_t charm);
  // The blind-date round's charm: every gift in a blind-date room adds to its receiver's, until
  // the round is reset. Sums stop at the largest int a client reads.
  void AddRoundCharm(const std::string& room_id, const std::string& receiver, std::int64_t charm);
  // Sets one user's round charm (an operator's command); 0 takes him off the list.
  void SetRoundCharm(const std::string& room_id, const std::string& token, std::int64_t charm);
  // Users with round charm, as "result" of the round-charm list: token, nickname, gender and
  // charm, in token order.
  Json::Value RoundCharmJson(const std::string& room_id) const;
  // The host on the host seat, the owner or an admin empties the round charm; false (and
  // nothing changed) for anybody else.
  bool ResetRoundCharm(const CommandRoom& room, const std::string& by);
  // Seconds left of the select section, 0 outside it.
  int SurplusSeconds(const std::string& room_id) const;
  // The room's charm ranking (what each received) or contribution ranking (what each gave):
  // its first as 402/403 last named him, then larger totals first (ties by token), at most
  // `limit` entries.
  enum class Ranking { kCharm, kRicher };
  struct RankEntry {
    std::string token;
    std::int64_t total = 0;
  };
  std::vector<RankEntry> RankingOf(const std::string& room_id, Ranking kind,
                                   std::size_t limit) const;
  // Sets a user's total in a ranking (the operator's command; a negative total is 0). The new
  // first when it changed hands, else empty; a tie keeps the first.
  std::string SetRankTotal(const std::string& room_id, Ranking kind, const std::string& token,
                           std::int64_t total);
  // A closed room starts afresh when it opens again.
  void Forget(const std::string& room_id) { rooms_.erase(room_id); }

 private:
  struct Seat {
    bool open = true;
    bool mute = false;
    std::string token;
    std::int64_t charm = 0;
    int select_index = -1;
    std::string select_token;
    bool published = false;
  };
  struct RadioWait {
    std::string token;
    std::string seat_type;
  };
  struct State {
    std::int32_t version = 0;
    int section = 0;
    Seat master;
    std::array<Seat, 8> seats;
    std::vector<std::string> waiting;
    std::vector<RadioWait> radio_waiting;
    std::map<std::string, std::int64_t> received;
    std::map<std::string, std::int64_t> given;
    std::string charm_top;   // first of `received`; the earlier keeps a tie
    std::string richer_top;  // first of `given`
    std::map<std::string, std::int64_t> round_charm;  // by token, blind-date rooms
    Clock::time_point select_started{};
  };
  struct Context;

  State& StateOf(const std::string& room_id) { return rooms_[room_id]; }
  std::optional<std::string> Check(Context& c);
  void Effect(Context& c);
  Json::Value Info(const CommandRoom& room, State& state, const std::string& cmd,
                   const std::string& token, int seat_index) const;
  void AddSelection(Json::Value& info, const State& state, int seat_index) const;
  static Json::Value SeatJson(const Seat& seat, int index);
  static bool RemoveFromWaitLists(State& state, const std::string& token);
  static bool IsWaiting(const State& state, const std::string& token);
  static int SeatOf(const State& state, const std::string& token);

  UserLookup users_;
  GuardCheck guard_check_;
  Now now_;
  const std::string epoch_;
  std::map<std::string, State> rooms_;  // by room id
};

// The decimal seat index 0..7 of a text, or nullopt ("", "x", "9", "-1", "1x").
std::optional<int> ParseSeatIndex(const std::string& text);
// The guest seat kinds of a template (SeatKind per seat), -1 where the template says nothing.
std::array<int, 8> SeatKindsOf(int templet);

}  // namespace talvo::service
