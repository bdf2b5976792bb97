/*
 * Turns the "result" of three different replies into the one row type that the lists show. Each
 * reader walks its own array, reads the person's token under that reply's key and leaves the
 * shared fields to ReadCommon. Fans pass through FansUserInfo first and are then copied field by
 * field. Order and duplicates are kept as they come; no element is filtered out.
 */
#include "im/social/follow_user_info.h"

#include <utility>

#include "common/json/json_read.h"
#include "im/social/social_constants.h"

namespace {

namespace key = social::key;

std::vector<std::string> ReadTexts(const Json::Value& list) {
  std::vector<std::string> texts;
  for (const Json::Value& element : JsonElements(list)) texts.push_back(JsonValueText(element));
  return texts;
}

// The fields every record shares; the search names the time hint and the icons its own way.
template <typename Record>
void ReadCommon(const Json::Value& object, Record& record, const char* time_hint_key = key::kTimeHint,
                const char* god_icons_key = key::kGodIcons) {
  // A template, as the two record types have no common base. Token and isFriend are left to the
  // callers: the token's key differs by reply, and FansUserInfo has no isFriend.
  record.nickname = JsonString(object, key::kNickname);
  record.avatar = JsonString(object, key::kAvatar);
  record.sign = JsonString(object, key::kSign);
  record.timeHint = JsonString(object, time_hint_key);
  record.vipLevel = JsonInt(object, key::kVipLevel);
  record.vipStatus = JsonInt(object, key::kVipStatus);
  record.gender = JsonInt(object, key::kGender);
  record.age = JsonInt(object, key::kAge);
  record.godIcons = ReadTexts(JsonMember(object, god_icons_key));
}

}  // namespace

std::vector<FollowUserInfo> ReadFollowList(const Json::Value& result) {
  std::vector<FollowUserInfo> rows;
  for (const Json::Value& element : JsonElements(JsonMember(result, key::kList))) {
    FollowUserInfo row;
    row.token = JsonString(element, key::kToken);
    ReadCommon(element, row);
    // Only this reader fills isFriend; the rows of the other two keep the 0 they start with.
    row.isFriend = JsonInt(element, key::kIsFriend);
    rows.push_back(std::move(row));
  }
  return rows;
}

// A field added to both structs must be copied here too, or fans will show its default.
FollowUserInfo ToFollowUserInfo(const FansUserInfo& fan) {
  FollowUserInfo row;
  row.token = fan.token;
  row.nickname = fan.nickname;
  row.avatar = fan.avatar;
  row.sign = fan.sign;
  row.timeHint = fan.timeHint;
  row.vipLevel = fan.vipLevel;
  row.vipStatus = fan.vipStatus;
  row.gender = fan.gender;
  row.age = fan.age;
  row.godIcons = fan.godIcons;
  return row;
}

std::vector<FollowUserInfo> ReadFansList(const Json::Value& result) {
  std::vector<FollowUserInfo> rows;
  for (const Json::Value& element : JsonElements(JsonMember(result, key::kList))) {
    FansUserInfo fan;
    fan.token = JsonString(element, key::kFansToken);
    ReadCommon(element, fan);
    rows.push_back(ToFollowUserInfo(fan));
  }
  return rows;
}

std::vector<FollowUserInfo> ReadSearchUsers(const Json::Value& result) {
  std::vector<FollowUserInfo> rows;
  for (const Json::Value& element : JsonElements(JsonMember(result, key::kUser))) {
    FollowUserInfo row;
    row.token = JsonString(element, key::kUserToken);
    ReadCommon(element, row, key::kTimeHintSearch, key::kGodIconsSearch);
    // ReadCommon has just read the VIP keys, so they are set back to 0 after it; before it, the
    // zeros would be overwritten.
    row.vipLevel = 0;
    row.vipStatus = 0;
    rows.push_back(std::move(row));
  }
  return rows;
}
