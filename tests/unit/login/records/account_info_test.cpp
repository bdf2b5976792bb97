/*
 * Checks how AccountInfo is filled in two steps: the constructor reads the login fields, and
 * ReadProfile later adds the profile fields to the same object. The JSON mixes numbers, texts and
 * booleans to pin how each field converts them. The profile step must leave the token from the
 * login step alone, and godCatList grows from one call to the next.
 */
#include "login/records/account_info.h"

#include <gtest/gtest.h>

#include "json_test_util.h"

namespace {

TEST(AccountInfo, LoginPartFromLoginResultProfileAtDefaults) {
  const AccountInfo account(ParseFixture(R"({
    "uid": "77", "userId": 1001, "mobile": "13800000000", "nationCode": "86",
    "accessToken": "acc", "userInfoAbsence": true, "passwordAbsence": 0, "token": "tok",
    "nickname": "ignored at login", "isAuth": 1})"));
  EXPECT_EQ(account.uid, 77);
  EXPECT_EQ(account.userId, "1001");
  EXPECT_EQ(account.mobile, "13800000000");
  EXPECT_EQ(account.nationCode, "86");
  EXPECT_EQ(account.accessToken, "acc");
  EXPECT_TRUE(account.userInfoAbsence);
  EXPECT_FALSE(account.passwordAbsence);
  EXPECT_EQ(account.token, "tok");
  // The input does hold nickname and isAuth, but the constructor skips these profile keys.
  EXPECT_EQ(account.nickname, "");
  EXPECT_EQ(account.isAuth, 0);
  EXPECT_TRUE(account.godCatList.empty());
}

TEST(AccountInfo, ProfilePartFromProfileResult) {
  AccountInfo account;
  account.token = "tok";
  account.ReadProfile(ParseFixture(R"({
    "wekNo": 123456, "sign": "s", "avatar": "http://a/1.png", "nickname": "小明",
    "gender": 1, "birthday": "2000-01-01", "isAuth": 1.9, "diamondVipLevel": "3",
    "isGod": "1", "godId": "g", "isFollowed": true,
    "godCatList": [{"catLogo": "l1"}, {"catLogo": 2}, "junk", {"other": "x"}]})"));
  EXPECT_EQ(account.token, "tok");
  EXPECT_EQ(account.wekNo, "123456");
  EXPECT_EQ(account.sign, "s");
  EXPECT_EQ(account.avatar, "http://a/1.png");
  EXPECT_EQ(account.nickname, "小明");
  EXPECT_EQ(account.gender, "1");
  EXPECT_EQ(account.birthday, "2000-01-01");
  // 1.9 is cut to 1, not rounded to 2.
  EXPECT_EQ(account.isAuth, 1);
  EXPECT_EQ(account.diamondVipLevel, "3");
  EXPECT_EQ(account.isGod, 1);
  EXPECT_EQ(account.godId, "g");
  EXPECT_EQ(account.isFollowed, 1);
  // Each array element gives one entry, so four stay four: the number 2 turns into text, while
  // "junk" and the object without catLogo give empty strings.
  EXPECT_EQ(account.godCatList, (std::vector<std::string>{"l1", "2", "", ""}));
  EXPECT_EQ(account.vipLevel, "");
  EXPECT_EQ(account.vipStatus, "");
}

TEST(AccountInfo, ProfileAppendsCategoriesAndOddListsLeaveThem) {
  AccountInfo account;
  account.ReadProfile(ParseFixture(R"({"godCatList": [{"catLogo": "a"}]})"));
  // An object serves as a list too. Its members are visited in key order, so "x" adds b before "y"
  // adds c.
  account.ReadProfile(ParseFixture(R"({"godCatList": {"y": {"catLogo": "c"}, "x": {"catLogo": "b"}}})"));
  // A missing, null, number or text list adds nothing and does not clear what earlier calls added.
  for (const char* odd : {R"({})", R"({"godCatList": null})", R"({"godCatList": 5})",
                          R"({"godCatList": "x"})"}) {
    account.ReadProfile(ParseFixture(odd));
  }
  EXPECT_EQ(account.godCatList, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(AccountInfo, CopiesAreIndependent) {
  AccountInfo original;
  original.godCatList = {"a"};
  original.nickname = "n";
  AccountInfo copy = original;
  copy.godCatList.push_back("b");
  copy.nickname = "m";
  EXPECT_EQ(original.godCatList.size(), 1u);
  EXPECT_EQ(original.nickname, "n");
}

}  // namespace
