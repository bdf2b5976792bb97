// The blind-date round's charm: what each user received in this round, the highest of each
// gender and who reached it, and what the male and female seats show of it (the charm and the
// king or queen tag). Loaded when the room is entered, raised by every gift the room hears,
// emptied when a round starts over. UI thread only.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "ruzerazo/session/records/room_member.h"

class SeatBoard;

class RoundCharms {
 public:
  // The load's "result": a list (array or object) of users with "token", "nickname", "gender"
  // and "charm". A user without a token is skipped; a charm that is no number counts as 0, a
  // negative one as 0, a huge one as the largest int. The seats then show it; users with the
  // highest charm of their gender are all crowned (ties at load crown both).
  void Load(const Json::Value& result, SeatBoard& seats);
  // A gift of `charm` to `receiver` (the gift's receiver fields): his total grows (it stops at
  // the largest int) and his seat shows it; a crown moves to him only when his total is
  // strictly above his gender's highest.
  void AddGift(const RoomMember& receiver, int charm, SeatBoard& seats);
  // The member as a seat shows him: his round charm and whether he holds the crown.
  RoomMember With(const RoomMember& member) const;
  void Clear();

  bool empty() const { return charms_.empty(); }
  const RoomMember* Find(const std::string& token) const;
  int max_male() const { return max_male_; }
  int max_female() const { return max_female_; }

 private:
  bool Crowned(const RoomMember& record) const;

  std::map<std::string, RoomMember> charms_;
  int max_male_ = 0;
  int max_female_ = 0;
  std::string top_male_;
  std::string top_female_;
};
