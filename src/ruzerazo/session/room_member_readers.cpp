/*
 * Turns the three sources of a member (its extension JSON, the IM SDK's record, the HTTP user
 * object) into RoomMember values, and writes the own enter extension with the same key names the
 * extension reader uses. An SDK record goes through the extension reader first and then falls back
 * on the SDK's own fields. The list readers build on the single readers and use a set of accounts
 * already taken, so the first usable entry of an account wins and the input order is kept.
 */
#include "ruzerazo/session/room_member_readers.h"

#include <algorithm>
#include <set>

#include "common/json/json_fields.h"
#include "common/json/json_read.h"
#include "common/json/json_write.h"
#include "ruzerazo/session/member_ext_keys.h"

namespace {


// These two texts are how the extension carries a flag; the reader compares with "1", so any other
// text counts as false.
constexpr char kTrue[] = "1";
constexpr char kFalse[] = "0";

// Null, [] and {} all count as empty. A text or a number does not, so such a value is still chosen
// over the fallback key.
bool IsEmptyList(const Json::Value& value) {
  return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

}  // namespace

// The texts in `out` are overwritten but the icons are appended, so a member that is read twice
// would hold its icons twice; pass a fresh one.
void ParseRoomMemberExt(const Json::Value& ext, RoomMember& out) {
  out.token = JsonString(ext, member_ext_key::kToken);
  out.nickname = JsonString(ext, member_ext_key::kNickname);
  out.avatar = JsonString(ext, member_ext_key::kAvatar);
  out.birthday = JsonString(ext, member_ext_key::kBirthday);
  out.gender = JsonString(ext, member_ext_key::kGender);
  out.vip_level = JsonString(ext, member_ext_key::kVipLevel);
  out.superManager = JsonString(ext, member_ext_key::kSuperManager);
  out.charm = StringToInt(JsonString(ext, member_ext_key::kCharm));
  out.wek_no = JsonString(ext, member_ext_key::kWekNo);
  out.is_admin = JsonString(ext, member_ext_key::kIsAdmin) == kTrue;
  out.reward_top_one = JsonString(ext, member_ext_key::kRewardTopOne);
  out.is_god = JsonString(ext, member_ext_key::kIsGod);
  for (const Json::Value& icon : JsonElements(JsonMember(ext, member_ext_key::kGodIcons))) {
    out.god_icons.push_back(JsonValueText(icon));
  }
}

// The order matters: the extension is read first, and the SDK's account, nick and avatar fill only
// what it left empty.
RoomMember RoomMemberFromSdk(const nim_ruzerazo::RuzeRazoMemberInfo& info) {
  RoomMember member;
  Json::Value ext;
  if (ParseJsonObject(info.ext_, ext)) {
    ParseRoomMemberExt(ext, member);
    member.ext = info.ext_;
    // Admin rights come from the service's admin list, never from what a member says.
    member.is_admin = false;
  }
  // A member whose extension says nothing usable is still known by what the SDK holds.
  if (member.token.empty()) member.token = info.account_id_;
  // Each field falls back on its own: an extension with a nickname but no avatar keeps that
  // nickname and takes the SDK's avatar.
  if (member.nickname.empty()) member.nickname = info.nick_;
  if (member.avatar.empty()) member.avatar = info.avatar_;
  member.temp_muted = info.temp_mute_;
  member.enter_time = info.enter_timetag_;
  return member;
}

std::vector<nim_ruzerazo::RuzeRazoMemberInfo> RecordsAnswering(
    int64_t room_id, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& records,
    const std::vector<std::string>& asked) {
  std::vector<nim_ruzerazo::RuzeRazoMemberInfo> answering;
  std::set<std::string> taken;
  for (const auto& record : records) {
    // With room_id 7, records naming 0 or 7 pass and one naming 8 is skipped.
    if (record.room_id_ != 0 && record.room_id_ != room_id) continue;
    const std::string& account = record.account_id_;
    if (account.empty() || std::find(asked.begin(), asked.end(), account) == asked.end()) continue;
    // The token is compared before the insert, so a rejected record does not use up its account.
    // For asked {"a"}, a record of "a" whose extension names "b" is dropped, and a later record of
    // "a" without an extension is still kept, as its token falls back to the account.
    if (RoomMemberFromSdk(record).token != account || !taken.insert(account).second) continue;
    answering.push_back(record);
  }
  return answering;
}

std::vector<RoomMember> RoomMembersFromUsers(const Json::Value& result) {
  std::vector<RoomMember> members;
  std::set<std::string> taken;
  if (!result.isArray()) return members;
  for (const Json::Value& user : result) {
    if (!user.isObject()) continue;
    RoomMember member = RoomMemberFromUser(user);
    // The insert runs only for a non-empty token; its `second` is false when the token was already
    // listed.
    if (member.token.empty() || !taken.insert(member.token).second) continue;
    members.push_back(std::move(member));
  }
  return members;
}

std::optional<nim_ruzerazo::RuzeRazoMemberInfo> RecordAnswering(
    int64_t room_id, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& records, const std::string& token) {
  auto answering = RecordsAnswering(room_id, records, {token});
  if (answering.empty()) return std::nullopt;
  // The vector is local, so its first record can be moved out instead of copied.
  return std::move(answering.front());
}

RoomMember RoomMemberFromUser(const Json::Value& user) {
  static const JsonTextField<RoomMember> kFields[] = {
      {"token", &RoomMember::token},
      {"nickname", &RoomMember::nickname},
      {"nickName", &RoomMember::nickName},
      {"avatar", &RoomMember::avatar},
      {"birthday", &RoomMember::birthday},
      {"gender", &RoomMember::gender},
      {"is_redonline", &RoomMember::is_redonline},
      {"is_auth", &RoomMember::is_auth},
      {"diamondVipLevel", &RoomMember::vip_level},
      {"diamond_vip_level_v2", &RoomMember::diamond_vip_level_v2},
      {"vip_status", &RoomMember::vip_status},
  };
  RoomMember member;
  ReadJsonTextFields(user, kFields, member);
  member.age = JsonInt(user, "age");
  member.wek_no = JsonString(user, "wek_no");
  member.status = JsonString(user, "status");
  const Json::Value& god_icons = JsonMember(user, member_ext_key::kGodIcons);
  // "catIcons" is consulted only when the god icons are null or empty; the two lists are never
  // merged.
  const Json::Value& icons = IsEmptyList(god_icons) ? JsonMember(user, "catIcons") : god_icons;
  for (const Json::Value& icon : JsonElements(icons)) member.god_icons.push_back(JsonValueText(icon));
  return member;
}

void BuildRoomEnterExt(const AccountInfo& account, const RoomInfo& room, Json::Value& out) {
  // Whatever `out` held is dropped, so no key of an earlier room survives.
  out = Json::Value(Json::objectValue);
  out[member_ext_key::kToken] = account.token;
  out[member_ext_key::kAvatar] = account.avatar;
  out[member_ext_key::kNickname] = account.nickname;
  out[member_ext_key::kName] = account.nickname;
  out[member_ext_key::kGender] = account.gender;
  out[member_ext_key::kBirthday] = account.birthday;
  out[member_ext_key::kSeatFrameUrl] = room.seatFrameUrl;
  out[member_ext_key::kVipLevel] = account.diamondVipLevel;
  out[member_ext_key::kRewardTopOne] = room.is_top;
  out[member_ext_key::kWekNo] = account.wekNo;
  out[member_ext_key::kIsGod] = account.isGod;
  out[member_ext_key::kSuperManager] = room.superManager;
  // Without logos the key is left out rather than written as an empty array.
  if (!account.godCatList.empty()) {
    Json::Value icons(Json::arrayValue);
    for (const std::string& logo : account.godCatList) icons.append(logo);
    out[member_ext_key::kGodIcons] = icons;
  }
  bool is_admin = false;
  // The flag is true as soon as one entry of the room's admin list equals the own token; an empty
  // list gives "0".
  for (const std::string& admin : room.admin_list) is_admin = is_admin || admin == account.token;
  out[member_ext_key::kIsAdmin] = is_admin ? kTrue : kFalse;
}
