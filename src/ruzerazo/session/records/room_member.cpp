/*
 * Turns a gift's receiver into a room member and orders members for the online list.
 * RoomMember::SortsBefore ranks both sides with RoomMemberRank::Of, which asks the role functions,
 * and then compares the two ranks.
 */
#include "ruzerazo/session/records/room_member.h"

#include "common/json/json_read.h"
#include "ruzerazo/session/records/da_shang_info.h"

namespace {

// Calling an empty std::function throws, so an unset role test is answered with false here.
bool Holds(const std::function<bool(const std::string&)>& test, const std::string& token) {
  return test && test(token);
}

}  // namespace

RoomMember::RoomMember(const DaShangInfo& gift)
    : token(gift.user_token),
      nickname(gift.user_nickname),
      avatar(gift.user_avatar),
      gender(gift.user_gender),
      vip_level(gift.diamond_vip_level_v2),
      vip_status(gift.user_vip_status),
      charm(StringToInt(gift.charm)) {}

RoomMemberRank RoomMemberRank::Of(const RoomMember& member, const RoomRoles& roles) {
  RoomMemberRank rank;
  rank.owner = Holds(roles.is_owner, member.token);
  // An owner is ranked as owner alone; the other roles are not asked.
  if (!rank.owner) rank.admin = Holds(roles.is_admin, member.token);
  rank.vip_level = StringToInt(member.vip_level);
  rank.enter_time = member.enter_time;
  return rank;
}

bool RoomMemberRank::SortsBefore(const RoomMemberRank& other) const {
  if (owner != other.owner) return owner;
  if (!owner) {
    if (admin != other.admin) return admin;
    // Admins skip this and go by entry time. Of two other members, level 3 comes before level 0
    // however early it entered; with no level above 0 on either side, entry time decides.
    if (!admin && (vip_level > 0 || other.vip_level > 0)) return vip_level > other.vip_level;
  }
  return enter_time > other.enter_time;
}

bool RoomMember::SortsBefore(const RoomMember& other, const RoomRoles& roles) const {
  return RoomMemberRank::Of(*this, roles).SortsBefore(RoomMemberRank::Of(other, roles));
}

bool RoomMember::IsMale() const { return gender == "1"; }
