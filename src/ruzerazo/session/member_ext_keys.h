// The keys of the JSON that describes a member to the others: the IM enter extension (read by
// every member's client, written for the own enter) and the text message's extension.
#pragma once

namespace member_ext_key {
inline constexpr char kToken[] = "token";
inline constexpr char kAvatar[] = "avatar";
inline constexpr char kNickname[] = "nickname";
inline constexpr char kName[] = "name";
inline constexpr char kGender[] = "gender";
inline constexpr char kBirthday[] = "birthday";
inline constexpr char kSeatFrameUrl[] = "ruzerazoSeatFrameUrl";
inline constexpr char kVipLevel[] = "diamond_vip_level_v2";
inline constexpr char kRewardTopOne[] = "reward_top_one";
inline constexpr char kWekNo[] = "wek_no";
inline constexpr char kIsGod[] = "is_god";
inline constexpr char kSuperManager[] = "superManager";
inline constexpr char kGodIcons[] = "god_icons";
inline constexpr char kIsAdmin[] = "is_admin";
inline constexpr char kCharm[] = "charm";
// Only in the text message's extension.
inline constexpr char kUserId[] = "userId";
inline constexpr char kIsTop[] = "isTop";
}  // namespace member_ext_key
