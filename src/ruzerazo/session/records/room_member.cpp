#include "ruzerazo/session/records/room_member.h"

#include "common/json/json_read.h"
#include "ruzerazo/session/records/da_shang_info.h"

namespace {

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

bool RoomMember::SortsBefore(const RoomMember& other, const RoomRoles& roles) const {
  const bool owner_a = Holds(roles.is_owner, token);
  const bool owner_b = Holds(roles.is_owner, other.token);
  if (owner_a != owner_b) return owner_a;
  if (!owner_a) {
    const bool admin_a = Holds(roles.is_admin, token);
    const bool admin_b = Holds(roles.is_admin, other.token);
    if (admin_a != admin_b) return admin_a;
    if (!admin_a) {
      const int level_a = StringToInt(vip_level);
      const int level_b = StringToInt(other.vip_level);
      if (level_a > 0 || level_b > 0) return level_a > level_b;
    }
  }
  return enter_time > other.enter_time;
}

bool RoomMember::IsMale() const { return gender == "1"; }
