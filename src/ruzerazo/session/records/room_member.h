// One user as the room sees him.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DaShangInfo;

// Who holds which role in the open room, by token; the room session answers. An empty
// function answers false.
struct RoomRoles {
  std::function<bool(const std::string& token)> is_owner;
  std::function<bool(const std::string& token)> is_admin;
};

struct RoomMember;

// What the online-member order reads of a member, asked of the roles once: a list of a
// thousand compares ranks, not roles (each of which asks the room session).
struct RoomMemberRank {
  static RoomMemberRank Of(const RoomMember& member, const RoomRoles& roles);
  // RoomMember::SortsBefore of the members ranked.
  bool SortsBefore(const RoomMemberRank& other) const;

  bool owner = false;
  bool admin = false;
  int vip_level = 0;
  int64_t enter_time = 0;
};

struct RoomMember {
  RoomMember() = default;
  // The receiver of a gift.
  explicit RoomMember(const DaShangInfo& gift);

  // The online-member order: the room owner first, then admins, then the higher VIP level,
  // then the later entry. Records of equal rank and entry time answer false both ways.
  bool SortsBefore(const RoomMember& other, const RoomRoles& roles) const;
  // "gender" is exactly "1".
  bool IsMale() const;

  std::string ext;  // raw member extension, for a member read from the IM SDK
  std::string token;
  std::string nickname;
  std::string nickName;
  std::string avatar;
  std::string birthday;
  std::string gender;  // "1" male
  std::string is_redonline;
  std::string is_auth;
  std::string vip_level;
  std::string diamond_vip_level_v2;
  std::string vip_status;
  std::string is_god;
  int charm = 0;
  int age = 0;
  std::string match_mark;  // "1" while the blind-date publish marks the user
  std::string wek_no;
  std::string superManager;
  std::string reward_top_one;
  bool temp_muted = false;
  bool is_admin = false;
  int seat_type = -2;  // the seat type asked for; -2 none
  std::vector<std::string> god_icons;
  std::string status;  // a listed host: "1" while his application waits
  int64_t enter_time = 0;
  // The host window's own mark on its copies: this row offers no carry to the host seat.
  // Every new record starts without it; a copy keeps it.
  bool hide_carry = false;
};
