// What the message rows show, as plain decisions: the role and guard badges, the texts of
// command notices, member notices, guard purchases and gift counts, and the blind-date line.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BossSeatInfo;
struct RoomCommandInfo;

namespace msg_row {

// The room's roles as the rows test them.
struct Roles {
  std::string owner_token;
  std::string host_token;
  bool is_admin = false;  // of the token asked about
  int room_template = 0;
};

// The role badge's image, "" for none. Text rows test admin before host, gift rows host
// before admin (and name the admin file with its trailing blank).
std::wstring TextRowRoleBadge(const std::string& token, const Roles& roles);
std::wstring GiftRowRoleBadge(const std::string& token, const Roles& roles);
// The first guard level (1 gold, 2 silver, 3 bronze) the user holds; "" when none.
std::wstring GuardBadge(const bool (&holds)[3]);

struct ColouredText {
  std::wstring text;
  std::wstring colour;  // "" keeps the colour
};

// "上"/"下" + seat number + "号座位" for seats taken and left, "被禁言5分钟" for a mute; other
// commands show nothing.
ColouredText CommandNoticeText(const std::string& cmd, const std::string& seat_index);
// "进入房间" (301), "离开房间" (302), else "".
std::wstring EnterLeaveText(int notification_id);
std::wstring GuardOpenedText(const BossSeatInfo& info);
// "x10", or "x3 组  x10" for groups; nothing (keep the skin's text) for a count of 0.
std::optional<std::wstring> GiftCountText(const std::string& amount, const std::string& count);

// The five labels of a blind-date result: text and colour; hidden when `shown` is false.
struct BlindDateLabel {
  bool shown = false;
  bool is_name = false;  // limited to the name width
  std::wstring text;
  std::wstring colour;
};
std::vector<BlindDateLabel> BlindDateLabels(const RoomCommandInfo& info);

// The fields of a member's extension a row reads; empty texts when it is not a JSON object.
struct SenderExt {
  std::string nickname;
  std::string avatar;
  std::string vip_level;
  std::string birthday;
  std::string gender;
};
SenderExt ReadSenderExt(const std::string& ext);

}  // namespace msg_row
