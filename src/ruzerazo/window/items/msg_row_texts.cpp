#include "ruzerazo/window/items/msg_row_texts.h"

#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/window/items/msg_item_names.h"

namespace names = msg_item_names;

namespace msg_row {

namespace {

std::wstring HostBadge(const Roles& roles) {
  return roles.room_template == names::kRadioTemplate ? names::kRadioHostBadge : names::kHostBadge;
}

bool IsHost(const std::string& token, const Roles& roles) {
  return !token.empty() && token == roles.host_token;
}

}  // namespace

std::wstring TextRowRoleBadge(const std::string& token, const Roles& roles) {
  if (!token.empty() && token == roles.owner_token) return names::kOwnerBadge;
  if (roles.is_admin) return names::kAdminBadge;
  if (IsHost(token, roles)) return HostBadge(roles);
  return L"";
}

std::wstring GiftRowRoleBadge(const std::string& token, const Roles& roles) {
  if (!token.empty() && token == roles.owner_token) return names::kOwnerBadge;
  if (IsHost(token, roles)) return HostBadge(roles);
  if (roles.is_admin) return names::kGiftAdminBadge;
  return L"";
}

std::wstring GuardBadge(const bool (&holds)[3]) {
  static constexpr const wchar_t* kBadges[] = {names::kGoldGuard, names::kSilverGuard,
                                               names::kBronzeGuard};
  for (int i = 0; i < 3; ++i) {
    if (holds[i]) return kBadges[i];
  }
  return L"";
}

ColouredText CommandNoticeText(const std::string& cmd, const std::string& seat_index) {
  const std::wstring seat = std::to_wstring(StringToInt(seat_index) + 1) + names::kSeatSuffix;
  if (cmd == "03" || cmd == "07") return {names::kSeatUp + seat, names::kColorDaShang};
  if (cmd == "09" || cmd == "08") return {names::kSeatDown + seat, names::kColorDaShang};
  if (cmd == "16") return {names::kMutedFiveMinutes, names::kColorMute};
  return {};
}

std::wstring EnterLeaveText(int notification_id) {
  if (notification_id == names::kNotificationEntered) return names::kEntered;
  if (notification_id == names::kNotificationLeft) return names::kLeft;
  return L"";
}

std::wstring GuardOpenedText(const BossSeatInfo& info) {
  return L"【" + nbase::UTF8ToWide(info.boss_nickname) + L"】已开通了【" +
         nbase::UTF8ToWide(info.user_nickname) + L"】的" + nbase::UTF8ToWide(info.seat_name) + L"守护";
}

std::optional<std::wstring> GiftCountText(const std::string& amount, const std::string& count) {
  if (StringToInt(count) <= 0) return std::nullopt;
  const std::wstring times = names::kTimes + nbase::UTF8ToWide(count);
  if (StringToInt(amount) <= 1) return times;
  return names::kTimes + nbase::UTF8ToWide(amount) + names::kGroups + times;
}

std::vector<BlindDateLabel> BlindDateLabels(const RoomCommandInfo& info) {
  const std::wstring nickname = nbase::UTF8ToWide(info.nickname);
  const std::wstring chosen = nbase::UTF8ToWide(info.selectNickname);
  auto name = [](const std::wstring& text) { return BlindDateLabel{true, true, text, names::kColorWhite}; };
  auto word = [](const wchar_t* text) { return BlindDateLabel{true, false, text, names::kColorDaShang}; };
  if (info.inLove == names::kInLove) {
    return {word(names::kMatched1), name(nickname), word(names::kMatched2), name(chosen),
            word(names::kMatched3)};
  }
  if (!info.selectIndex.empty()) return {name(nickname), word(names::kChoseWhom), name(chosen), {}, {}};
  return {name(nickname), word(names::kChoseNobody), {}, {}, {}};
}

SenderExt ReadSenderExt(const std::string& ext) {
  SenderExt out;
  Json::Value value;
  if (!ParseJsonObject(ext, value)) return out;
  out.nickname = JsonString(value, names::kExtNickname);
  out.avatar = JsonString(value, names::kExtAvatar);
  out.vip_level = JsonString(value, names::kExtVipLevel);
  out.birthday = JsonString(value, names::kExtBirthday);
  out.gender = JsonString(value, names::kExtGender);
  return out;
}

}  // namespace msg_row
