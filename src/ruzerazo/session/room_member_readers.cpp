#include "ruzerazo/session/room_member_readers.h"

#include <json/reader.h>

#include "common/json/json_fields.h"
#include "common/json/json_read.h"
#include "common/json/json_write.h"

namespace {

// The member extension's keys, shared by its reader and the own writer.
namespace ext_key {
constexpr char kToken[] = "token";
constexpr char kAvatar[] = "avatar";
constexpr char kNickname[] = "nickname";
constexpr char kName[] = "name";
constexpr char kGender[] = "gender";
constexpr char kBirthday[] = "birthday";
constexpr char kSeatFrameUrl[] = "ruzerazoSeatFrameUrl";
constexpr char kVipLevel[] = "diamond_vip_level_v2";
constexpr char kRewardTopOne[] = "reward_top_one";
constexpr char kWekNo[] = "wek_no";
constexpr char kIsGod[] = "is_god";
constexpr char kSuperManager[] = "superManager";
constexpr char kGodIcons[] = "god_icons";
constexpr char kIsAdmin[] = "is_admin";
constexpr char kCharm[] = "charm";
}  // namespace ext_key

constexpr char kTrue[] = "1";
constexpr char kFalse[] = "0";

bool ParseObject(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

bool IsEmptyList(const Json::Value& value) {
  return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

}  // namespace

void ParseRoomMemberExt(const Json::Value& ext, RoomMember& out) {
  out.token = JsonString(ext, ext_key::kToken);
  out.nickname = JsonString(ext, ext_key::kNickname);
  out.avatar = JsonString(ext, ext_key::kAvatar);
  out.birthday = JsonString(ext, ext_key::kBirthday);
  out.gender = JsonString(ext, ext_key::kGender);
  out.vip_level = JsonString(ext, ext_key::kVipLevel);
  out.superManager = JsonString(ext, ext_key::kSuperManager);
  out.charm = StringToInt(JsonString(ext, ext_key::kCharm));
  out.wek_no = JsonString(ext, ext_key::kWekNo);
  out.is_admin = JsonString(ext, ext_key::kIsAdmin) == kTrue;
  out.reward_top_one = JsonString(ext, ext_key::kRewardTopOne);
  out.is_god = JsonString(ext, ext_key::kIsGod);
  for (const Json::Value& icon : JsonElements(JsonMember(ext, ext_key::kGodIcons))) {
    out.god_icons.push_back(JsonValueText(icon));
  }
}

RoomMember RoomMemberFromSdk(const nim_ruzerazo::RuzeRazoMemberInfo& info) {
  RoomMember member;
  Json::Value ext;
  if (ParseObject(info.ext_, ext)) {
    ParseRoomMemberExt(ext, member);
    member.ext = info.ext_;
    // Admin rights come from the service's admin list, never from what a member says.
    member.is_admin = false;
  }
  // A member whose extension says nothing usable is still known by what the SDK holds.
  if (member.token.empty()) member.token = info.account_id_;
  if (member.nickname.empty()) member.nickname = info.nick_;
  if (member.avatar.empty()) member.avatar = info.avatar_;
  member.temp_muted = info.temp_mute_;
  member.enter_time = info.enter_timetag_;
  return member;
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
  const Json::Value& god_icons = JsonMember(user, ext_key::kGodIcons);
  const Json::Value& icons = IsEmptyList(god_icons) ? JsonMember(user, "catIcons") : god_icons;
  for (const Json::Value& icon : JsonElements(icons)) member.god_icons.push_back(JsonValueText(icon));
  return member;
}

void BuildRoomEnterExt(const AccountInfo& account, const RoomInfo& room, Json::Value& out) {
  out = Json::Value(Json::objectValue);
  out[ext_key::kToken] = account.token;
  out[ext_key::kAvatar] = account.avatar;
  out[ext_key::kNickname] = account.nickname;
  out[ext_key::kName] = account.nickname;
  out[ext_key::kGender] = account.gender;
  out[ext_key::kBirthday] = account.birthday;
  out[ext_key::kSeatFrameUrl] = room.seatFrameUrl;
  out[ext_key::kVipLevel] = account.diamondVipLevel;
  out[ext_key::kRewardTopOne] = room.is_top;
  out[ext_key::kWekNo] = account.wekNo;
  out[ext_key::kIsGod] = account.isGod;
  out[ext_key::kSuperManager] = room.superManager;
  if (!account.godCatList.empty()) {
    Json::Value icons(Json::arrayValue);
    for (const std::string& logo : account.godCatList) icons.append(logo);
    out[ext_key::kGodIcons] = icons;
  }
  bool is_admin = false;
  for (const std::string& admin : room.admin_list) is_admin = is_admin || admin == account.token;
  out[ext_key::kIsAdmin] = is_admin ? kTrue : kFalse;
}
