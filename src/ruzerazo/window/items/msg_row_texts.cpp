/*
 * Turns roles, command codes and records into the badge images, texts and colours a message row
 * shows. The functions keep no state and touch no control, so a row may call them in any order.
 * Where there is nothing to show, the answer is an empty text, a nullopt or a label left hidden,
 * and the caller has to test for it.
 */
#include "ruzerazo/window/items/msg_row_texts.h"

#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace item_names = msg_item_names;

namespace msg_row {

namespace {

std::wstring HostBadge(const Roles& roles) {
  return roles.room_template == room_template::kRadio ? item_names::kRadioHostBadge : item_names::kHostBadge;
}

// The token tests in Roles start out empty, so without the check for an empty token a row that has
// none would match a host that is not set.
bool IsHost(const std::string& token, const Roles& roles) {
  return !token.empty() && token == roles.host_token;
}

}  // namespace

std::wstring TextRowRoleBadge(const std::string& token, const Roles& roles) {
  if (!token.empty() && token == roles.owner_token) return item_names::kOwnerBadge;
  // An admin who also holds the host seat gets the admin badge here; the same member gets the host
  // badge in a gift row.
  if (roles.is_admin) return item_names::kAdminBadge;
  if (IsHost(token, roles)) return HostBadge(roles);
  return L"";
}

std::wstring GiftRowRoleBadge(const std::string& token, const Roles& roles) {
  if (!token.empty() && token == roles.owner_token) return item_names::kOwnerBadge;
  if (IsHost(token, roles)) return HostBadge(roles);
  if (roles.is_admin) return item_names::kGiftAdminBadge;
  return L"";
}

std::wstring GuardBadge(const bool (&holds)[3]) {
  static constexpr const wchar_t* kBadges[] = {item_names::kGoldGuard, item_names::kSilverGuard,
                                               item_names::kBronzeGuard};
  // The highest level wins: with silver and bronze held, the loop stops at index 1 and gives the
  // silver badge.
  for (int i = 0; i < 3; ++i) {
    if (holds[i]) return kBadges[i];
  }
  return L"";
}

ColouredText CommandNoticeText(const std::string& cmd, const std::string& seat_index) {
  // The index counts from 0 and the shown number from 1, so "2" reads as seat 3.
  const std::wstring seat = std::to_wstring(StringToInt(seat_index) + 1) + item_names::kSeatSuffix;
  if (cmd == "03" || cmd == "07") return {item_names::kSeatUp + seat, item_names::kColorDaShang};
  if (cmd == "09" || cmd == "08") return {item_names::kSeatDown + seat, item_names::kColorDaShang};
  if (cmd == "16") return {item_names::kMutedFiveMinutes, item_names::kColorMute};
  return {};
}

std::wstring EnterLeaveText(int notification_id) {
  if (notification_id == item_names::kNotificationEntered) return item_names::kEntered;
  if (notification_id == item_names::kNotificationLeft) return item_names::kLeft;
  return L"";
}

std::wstring GuardOpenedText(const BossSeatInfo& info) {
  return L"【" + nbase::UTF8ToWide(info.boss_nickname) + L"】已开通了【" +
         nbase::UTF8ToWide(info.user_nickname) + L"】的" + nbase::UTF8ToWide(info.seat_name) + L"守护";
}

std::optional<std::wstring> GiftCountText(const std::string& amount, const std::string& count) {
  if (StringToInt(count) <= 0) return std::nullopt;
  const std::wstring times = item_names::kTimes + nbase::UTF8ToWide(count);
  // Amount "1" with count "10" shows the count alone, while "3" puts the groups in front. The
  // numbers are parsed only for these tests; the text shows the strings as received.
  if (StringToInt(amount) <= 1) return times;
  return item_names::kTimes + nbase::UTF8ToWide(amount) + item_names::kGroups + times;
}

std::vector<BlindDateLabel> BlindDateLabels(const RoomCommandInfo& info) {
  const std::wstring nickname = nbase::UTF8ToWide(info.nickname);
  const std::wstring chosen = nbase::UTF8ToWide(info.selectNickname);
  auto name = [](const std::wstring& text) { return BlindDateLabel{true, true, text, item_names::kColorWhite}; };
  auto word = [](const wchar_t* text) { return BlindDateLabel{true, false, text, item_names::kColorDaShang}; };
  if (info.inLove == item_names::kInLove) {
    return {word(item_names::kMatched1), name(nickname), word(item_names::kMatched2), name(chosen),
            word(item_names::kMatched3)};
  }
  // The result has five labels in each case, one for each label of the row. The trailing {}
  // entries have `shown` false, so a shorter sentence hides the labels it does not need.
  if (!info.selectIndex.empty()) return {name(nickname), word(item_names::kChoseWhom), name(chosen), {}, {}};
  return {name(nickname), word(item_names::kChoseNobody), {}, {}, {}};
}

SenderExt ReadSenderExt(const std::string& ext) {
  SenderExt out;
  Json::Value value;
  // Text that does not parse to an object leaves the five fields empty, so the caller needs no
  // error path.
  if (!ParseJsonObject(ext, value)) return out;
  out.nickname = JsonString(value, item_names::kExtNickname);
  out.avatar = JsonString(value, item_names::kExtAvatar);
  out.vip_level = JsonString(value, item_names::kExtVipLevel);
  out.birthday = JsonString(value, item_names::kExtBirthday);
  out.gender = JsonString(value, item_names::kExtGender);
  return out;
}

}  // namespace msg_row
