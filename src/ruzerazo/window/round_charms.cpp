/*
 * Keeps one record per token with the charm of the round, plus the highest charm and the leader's
 * token for each gender. Load fills the records from a reply and crowns by comparing with the
 * maximum; AddGift then raises single totals and moves the crown by token. Both write the result
 * straight to the seats, and With gives the same data for one member. Load replaces records token
 * by token, so emptying them between rounds is left to Clear.
 */
#include "ruzerazo/window/round_charms.h"

#include <algorithm>
#include <limits>

#include "common/json/json_read.h"
#include "ruzerazo/window/seat_board.h"

namespace {

constexpr char kCrownMark[] = "1";
constexpr int kMostCharm = std::numeric_limits<int>::max();

// Compares before adding, so the sum itself never overflows: with a = 2147483600 and b = 100 the
// room left is 47, and the result is 2147483647. `a` must not be negative, or the subtraction
// would overflow.
int SaturatedSum(int a, int b) {
  return b > kMostCharm - a ? kMostCharm : a + b;
}

int KindOf(const RoomMember& member) { return member.IsMale() ? seat_kind::kMale : seat_kind::kFemale; }

bool IsCharmSeat(const SeatView& seat) {
  return seat.kind == seat_kind::kMale || seat.kind == seat_kind::kFemale;
}

}  // namespace

void RoundCharms::Clear() {
  charms_.clear();
  max_male_ = 0;
  max_female_ = 0;
  top_male_.clear();
  top_female_.clear();
}

const RoomMember* RoundCharms::Find(const std::string& token) const {
  auto it = charms_.find(token);
  return it == charms_.end() ? nullptr : &it->second;
}

// Without the test for a charm above 0, everybody would be crowned while the maximum is still 0.
bool RoundCharms::Crowned(const RoomMember& record) const {
  const int top = record.IsMale() ? max_male_ : max_female_;
  return record.charm > 0 && record.charm == top;
}

void RoundCharms::Load(const Json::Value& result, SeatBoard& seats) {
  max_male_ = 0;
  max_female_ = 0;
  for (const Json::Value& element : JsonElements(result)) {
    RoomMember record;
    record.token = JsonString(element, "token");
    // Skipped before the maximum is updated, so a user without a token cannot hold it out of
    // everyone's reach.
    if (record.token.empty()) continue;
    record.nickname = JsonString(element, "nickname");
    record.gender = JsonString(element, "gender");
    record.charm = std::max(0, JsonInt(element, "charm"));
    int& top = record.IsMale() ? max_male_ : max_female_;
    top = std::max(top, record.charm);
    charms_[record.token] = record;
  }
  if (charms_.empty()) return;
  for (SeatView& seat : seats.guests()) {
    if (!seat.IsOccupied() || !IsCharmSeat(seat)) continue;
    const RoomMember* record = Find(seat.token);
    if (!record || record->charm <= 0) continue;
    seat.ShowCharm(record->charm);
    seat.ShowCrownTag(Crowned(*record));
  }
}

void RoundCharms::AddGift(const RoomMember& receiver, int charm, SeatBoard& seats) {
  // A gift to nobody names no seat and keeps no entry.
  if (receiver.token.empty()) return;
  RoomMember record = receiver;
  record.match_mark.clear();
  const RoomMember& known = charms_[receiver.token];
  record.charm = SaturatedSum(known.charm, std::max(0, charm));
  int& top = record.IsMale() ? max_male_ : max_female_;
  std::string& top_token = record.IsMale() ? top_male_ : top_female_;
  // Say A leads with 50 and B has 30. A gift of 20 brings B level at 50 and A stays the leader; 1
  // more makes 51 and moves maximum, token and mark to B.
  if (top < record.charm) {
    top = record.charm;
    // The leader's token is still empty before the first crowning gift; indexing the map with it
    // would create a record for nobody.
    if (!top_token.empty() && top_token != record.token) charms_[top_token].match_mark.clear();
    top_token = record.token;
    record.match_mark = kCrownMark;
  } else if (top_token == record.token) {
    record.match_mark = kCrownMark;  // still the first: a tie with himself keeps his crown
  }
  charms_[record.token] = record;
  const bool crowned = record.match_mark == kCrownMark;
  for (SeatView& seat : seats.guests()) {
    if (seat.HasUser(record.token) && IsCharmSeat(seat)) {
      if (record.charm > 0) {
        seat.ShowCharm(record.charm);
        seat.ShowCrownTag(crowned);
      }
    } else if (seat.kind == KindOf(record) && crowned && seat.crown_shown) {
      // Other seats of his gender lose the tag, so several users crowned by a tie at load come
      // down to one.
      seat.ShowCrownTag(false);
    }
  }
}

RoomMember RoundCharms::With(const RoomMember& member) const {
  RoomMember copy = member;
  const RoomMember* record = Find(member.token);
  if (!record || member.token.empty()) return copy;
  copy.charm = record->charm;
  // Load sets no mark, so its crowns are found by comparing with the maximum; those given by
  // AddGift carry the mark.
  copy.match_mark = Crowned(*record) || record->match_mark == kCrownMark ? kCrownMark : "";
  return copy;
}
