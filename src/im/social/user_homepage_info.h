// The user homepage without the toolkit: what it shows ("result" of api::GetUserBaseInfo, read
// leniently: a missing or mistyped key gives ""), the texts of a category row, and the follow
// button's state while a follow or unfollow runs. Plain values, any thread.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

// One category the user offers ("god_model"."cat_list" element; all texts).
struct GodSkillInfo {
  std::string catName, catId, price, score, memo, status, unit, unitCount, catLevel;
};

struct HomepageUserInfo {
  std::string token, nickname, avatar, sign, timeHint, gender, birthday, wekNo, isFollowed, hobbies,
      position;
  std::vector<std::string> godIcons;
  std::vector<GodSkillInfo> skills;
};

HomepageUserInfo ReadHomepageUserInfo(const Json::Value& result);
// "30元/小时" and "接单12次".
std::wstring SkillPriceText(const GodSkillInfo& skill);
std::wstring SkillOrdersText(const GodSkillInfo& skill);

// The homepage's follow state: "1" followed. A click asks the service for the other state; the
// reply sets the state that request asked for, and clicks while it runs are ignored.
class HomepageFollow {
 public:
  enum class Request { kNone, kFollow, kUnfollow };

  void SetFollowed(const std::string& is_followed) { followed_ = is_followed == "1"; }
  bool followed() const { return followed_; }
  bool pending() const { return pending_ != Request::kNone; }
  // The request a click sends, kNone while one runs.
  Request Click();
  // The reply of the running request: on success the state it asked for. False when none ran.
  bool Done(bool ok);

 private:
  bool followed_ = false;
  Request pending_ = Request::kNone;
};
