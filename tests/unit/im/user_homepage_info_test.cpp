// The homepage's reply read leniently, the texts of its category rows, and its follow button's
// state while a follow or unfollow runs.
#include <gtest/gtest.h>

#include <json/json.h>

#include "im/social/user_homepage_info.h"

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because a function that returns a value cannot use the
// fatal form. Text that is not JSON is reported in the failure message, and the test goes on with
// whatever the parser left in the value.
Json::Value ParseHomepage(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

TEST(UserHomepageInfoTest, ReadsEveryKeyAndTheCategoriesInOrder) {
  const HomepageUserInfo info = ReadHomepageUserInfo(ParseHomepage(R"({
      "token":"t1","nickname":"Alice","avatar":"https://img/a.png","sign":"hi","time_hint":"2天前",
      "gender":"1","birthday":"1990-01-15","wek_no":"66101","is_followed":"1","hobbies":"画画",
      "position":"设计师","god_icons":["i1","i2"],
      "god_model":{"cat_list":[
        {"cat_name":"王者荣耀","cat_id":"1","price":"30","score":"4.9","memo":"m","status":"1",
         "unit":"小时","unit_count":"12","cat_level":"2"},
        {"cat_name":"唱歌","price":"5","unit":"首","unit_count":"0"}]}})"));
  EXPECT_EQ(info.token, "t1");
  EXPECT_EQ(info.nickname, "Alice");
  EXPECT_EQ(info.timeHint, "2天前");
  EXPECT_EQ(info.wekNo, "66101");
  EXPECT_EQ(info.isFollowed, "1");
  EXPECT_EQ(info.hobbies, "画画");
  EXPECT_EQ(info.position, "设计师");
  EXPECT_EQ(info.godIcons, (std::vector<std::string>{"i1", "i2"}));
  ASSERT_EQ(info.skills.size(), 2u);
  EXPECT_EQ(info.skills[0].catName, "王者荣耀");
  EXPECT_EQ(info.skills[0].score, "4.9");
  EXPECT_EQ(info.skills[0].catLevel, "2");
  // The price text joins price and unit, so 30 and 小时 give 30元/小时; the orders text takes
  // unit_count, so 12 gives 接单12次.
  EXPECT_EQ(SkillPriceText(info.skills[0]), L"30元/小时");
  EXPECT_EQ(SkillOrdersText(info.skills[0]), L"接单12次");
  // The second category has no cat_id, score, memo, status or cat_level. It is still a row, and
  // its absent cat_id reads as an empty string.
  EXPECT_EQ(info.skills[1].catId, "");
  EXPECT_EQ(SkillOrdersText(info.skills[1]), L"接单0次");
}

TEST(UserHomepageInfoTest, MissingOrMistypedKeysReadAsEmptyOrAsTheirText) {
  struct Case {
    const char* json;
    const char* nickname;
    const char* is_followed;
    std::size_t skills;
  };
  const Case cases[] = {
      {R"({})", "", "", 0},
      {R"([])", "", "", 0},
      {R"({"nickname":42,"is_followed":1,"god_model":"none"})", "42", "1", 0},
      {R"({"nickname":null,"is_followed":true,"god_model":{"cat_list":{"a":1}}})", "", "true", 0},
      {R"({"nickname":["x"],"god_model":{"cat_list":[1,"x",{"cat_name":7}]}})", "", "", 1},
      {R"({"god_icons":"i1","god_model":{}})", "", "", 0},
  };
  // The values 42 and true become the texts "42" and "true", while null and an array become an
  // empty string. A cat_list that is an object gives no rows, and [1,"x",{"cat_name":7}] gives
  // one.
  for (const Case& c : cases) {
    const HomepageUserInfo info = ReadHomepageUserInfo(ParseHomepage(c.json));
    EXPECT_EQ(info.nickname, c.nickname) << c.json;
    EXPECT_EQ(info.isFollowed, c.is_followed) << c.json;
    EXPECT_EQ(info.skills.size(), c.skills) << c.json;
    // No case holds an array of icons: the one with god_icons has the plain string "i1", which is
    // not taken as a list of one.
    EXPECT_TRUE(info.godIcons.empty()) << c.json;
  }
  // A category that is no object is no row; a number where a text belongs is its text.
  const HomepageUserInfo info = ReadHomepageUserInfo(ParseHomepage(R"({"god_model":{"cat_list":[1,{"cat_name":7}]}})"));
  ASSERT_EQ(info.skills.size(), 1u);
  EXPECT_EQ(info.skills[0].catName, "7");
}

// Click starts a request for the opposite of the current state and blocks further ones until Done.
// Done returns whether a request was running; its argument tells whether that request succeeded,
// and a success alone flips the state.
TEST(HomepageFollowTest, AClickAsksForTheOtherStateAndTheReplySetsWhatItAsked) {
  HomepageFollow follow;
  follow.SetFollowed("1");
  EXPECT_TRUE(follow.followed());
  EXPECT_EQ(follow.Click(), HomepageFollow::Request::kUnfollow);
  // Clicks while it runs send nothing and change nothing.
  EXPECT_EQ(follow.Click(), HomepageFollow::Request::kNone);
  EXPECT_EQ(follow.Click(), HomepageFollow::Request::kNone);
  EXPECT_TRUE(follow.Done(true));
  EXPECT_FALSE(follow.followed());
  EXPECT_FALSE(follow.Done(true)) << "no request runs";
  EXPECT_FALSE(follow.followed());

  EXPECT_EQ(follow.Click(), HomepageFollow::Request::kFollow);
  EXPECT_TRUE(follow.Done(false));
  EXPECT_FALSE(follow.followed()) << "a failed follow keeps the state";
  EXPECT_EQ(follow.Click(), HomepageFollow::Request::kFollow) << "and can be repeated";
  EXPECT_TRUE(follow.Done(true));
  EXPECT_TRUE(follow.followed());
}

// The state is an exact comparison with "1". A JSON true in the reply is read as the text "true"
// and so counts as not followed, and " 1" shows that blanks are not trimmed.
TEST(HomepageFollowTest, OnlyOneMeansFollowed) {
  for (const char* value : {"", "0", "2", "true", " 1"}) {
    HomepageFollow follow;
    follow.SetFollowed(value);
    EXPECT_FALSE(follow.followed()) << value;
    EXPECT_EQ(follow.Click(), HomepageFollow::Request::kFollow) << value;
  }
}

}  // namespace
