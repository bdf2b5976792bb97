/*
 * Reads the homepage data out of a reply, builds the two texts of a category row and keeps the
 * follow button's state. A follow runs as Click, then the request, then Done; followed_ changes on
 * a successful Done, not on the click.
 */
#include "im/social/user_homepage_info.h"

#include "common/json/json_read.h"
#include "platform/base/string_util.h"

HomepageUserInfo ReadHomepageUserInfo(const Json::Value& result) {
  HomepageUserInfo info;
  info.token = JsonString(result, "token");
  info.nickname = JsonString(result, "nickname");
  info.avatar = JsonString(result, "avatar");
  info.sign = JsonString(result, "sign");
  info.timeHint = JsonString(result, "time_hint");
  info.gender = JsonString(result, "gender");
  info.birthday = JsonString(result, "birthday");
  info.wekNo = JsonString(result, "wek_no");
  info.isFollowed = JsonString(result, "is_followed");
  info.hobbies = JsonString(result, "hobbies");
  info.position = JsonString(result, "position");
  for (const Json::Value& icon : JsonElements(JsonMember(result, "god_icons"))) {
    // Entries that are not strings are skipped, so godIcons can be shorter than the array.
    if (icon.isString()) info.godIcons.push_back(icon.asString());
  }
  for (const Json::Value& cat : JsonElements(JsonMember(JsonMember(result, "god_model"), "cat_list"))) {
    if (!cat.isObject()) continue;  // a category that is no object would be an empty row
    GodSkillInfo skill;
    skill.catName = JsonString(cat, "cat_name");
    skill.catId = JsonString(cat, "cat_id");
    skill.price = JsonString(cat, "price");
    skill.score = JsonString(cat, "score");
    skill.memo = JsonString(cat, "memo");
    skill.status = JsonString(cat, "status");
    skill.unit = JsonString(cat, "unit");
    skill.unitCount = JsonString(cat, "unit_count");
    skill.catLevel = JsonString(cat, "cat_level");
    info.skills.push_back(skill);
  }
  return info;
}

// The fixed parts stay even when the fields are empty: no price and no unit give "元/".
std::wstring SkillPriceText(const GodSkillInfo& skill) {
  return nbase::UTF8ToWide(skill.price) + L"元/" + nbase::UTF8ToWide(skill.unit);
}

std::wstring SkillOrdersText(const GodSkillInfo& skill) {
  return L"接单" + nbase::UTF8ToWide(skill.unitCount) + L"次";
}

HomepageFollow::Request HomepageFollow::Click() {
  if (pending()) return Request::kNone;
  // Only the wish is recorded here; followed() keeps the old answer until the reply.
  pending_ = followed_ ? Request::kUnfollow : Request::kFollow;
  return pending_;
}

bool HomepageFollow::Done(bool ok) {
  if (!pending()) return false;
  // pending_ has to be read before it is reset below. From not followed, Click gives kFollow;
  // Done(true) then makes it followed, while Done(false) leaves it not followed.
  if (ok) followed_ = pending_ == Request::kFollow;
  pending_ = Request::kNone;
  return true;
}
