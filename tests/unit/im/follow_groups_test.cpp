// The follow list's grouping by the pinyin spelling of nicknames, its batches across groups,
// and the reading of the follow and fans replies.
#include "im/social/follow_groups.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

#include "app/pinyin/pinyin_table.h"
#include "im/social/follow_user_info.h"

namespace {

// The token falls back to the nickname, so most rows can be told apart by name. A row with an
// empty nickname needs a token of its own, as in Row("", "empty").
FollowUserInfo Row(const std::string& nickname, const std::string& token = "") {
  FollowUserInfo row;
  row.nickname = nickname;
  row.token = token.empty() ? nickname : token;
  return row;
}

// Rows("a", 3) gives a0, a1 and a2: the prefix decides the group, and the number shows the order
// of arrival.
std::vector<FollowUserInfo> Rows(const std::string& prefix, int count) {
  std::vector<FollowUserInfo> rows;
  for (int i = 0; i < count; ++i) rows.push_back(Row(prefix + std::to_string(i)));
  return rows;
}

std::vector<std::string> Tokens(const std::vector<FollowGroups::Placed>& batch) {
  std::vector<std::string> tokens;
  for (const auto& placed : batch) tokens.push_back(placed.row.token);
  return tokens;
}

// Needs the real spelling table, so a missing translation.bin stops the test at once. Digits,
// symbols, an underscore, the empty name and full-width letters all go to "#": only the first
// character counts, as "★星星" shows.
TEST(FollowGroups, NicknamesGoToTheGroupOfTheirSpellingsFirstLetter) {
  ASSERT_TRUE(PinyinTable::GetInstance()->Load()) << "translation.bin next to the test";
  FollowGroups groups;
  struct Case {
    const char* nickname;
    const char* group;
  };
  const Case cases[] = {
      {"Alice", "A"}, {"bob", "B"},   {"张伟", "Z"},  {"王芳", "W"}, {"123", "#"},
      {"", "#"},      {"★星星", "#"}, {"_Kiki", "#"}, {"Ａlice", "#"},
      {"zoe", "Z"},   {"阿澈", "A"},  {"Ｚ", "#"},    {"9527", "#"},  {"李娜", "L"},
  };
  for (const Case& c : cases) {
    // GroupOf gives an index and GroupName turns it into wide text. The expected letter is a
    // single ASCII character, so copying that one char widens it correctly.
    EXPECT_EQ(FollowGroups::GroupName(groups.GroupOf(c.nickname)), std::wstring(c.group, c.group + 1))
        << c.nickname;
  }
}

// Even "Alice" lands in the last group, so Latin names need the table as well. The groups are
// given a pointer to the table, which is declared first and so outlives them.
TEST(FollowGroups, WithoutASpellingTableEveryNicknameGoesToTheLastGroup) {
  PinyinTable missing("/nonexistent/translation.bin");
  FollowGroups groups(&missing);
  for (const char* nickname : {"Alice", "张伟", "", "1"}) {
    EXPECT_EQ(groups.GroupOf(nickname), FollowGroups::kOtherGroup) << nickname;
  }
}

TEST(FollowGroups, FortyFiveRowsOfOneGroupComeTwentyTwentyAndFive) {
  FollowGroups groups;
  groups.Add(Rows("a", 45));
  // Index 0 is the group "A". The count is taken before any batch has been drawn.
  EXPECT_EQ(groups.RowCount(0), 45u);
  std::vector<size_t> sizes;
  while (groups.HasMore()) sizes.push_back(groups.NextBatch(20).size());
  EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 5}));
  // Asking again after the last row gives an empty batch, so a caller may ask without checking
  // HasMore first.
  EXPECT_TRUE(groups.NextBatch(20).empty());
}

// Batches follow the order of the groups and, within a group, the order of arrival. The first
// takes a0 to a6 and fills up with c0 to c12, 7 + 13 = 20. The second takes the remaining 7 of C,
// then Z and the last group, 9 rows in all.
TEST(FollowGroups, ABatchThatEmptiesAGroupGoesOnWithTheNextGroupThatHasRows) {
  FollowGroups groups;
  std::vector<FollowUserInfo> rows = Rows("c", 20);
  auto a_rows = Rows("a", 7);
  rows.insert(rows.begin() + 3, a_rows.begin(), a_rows.end());  // arrival order is not title order
  rows.push_back(Row("", "empty"));
  rows.push_back(Row("赵", "zhao"));
  groups.Add(rows);
  const auto first = groups.NextBatch(20);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[0].row.token, "a0");
  EXPECT_EQ(first[6].row.token, "a6");
  // Each placed row carries its group's index, with A as 0 and C as 2, so the point where a batch
  // crosses into another group can be seen from the rows.
  EXPECT_EQ(first[7].group, 2) << "B has no rows: C follows";
  EXPECT_EQ(first[7].row.token, "c0");
  EXPECT_EQ(first[19].row.token, "c12");
  const auto second = groups.NextBatch(20);
  EXPECT_EQ(Tokens(second), (std::vector<std::string>{"c13", "c14", "c15", "c16", "c17", "c18", "c19",
                                                      "zhao", "empty"}));
  // The row with the empty nickname was added before "zhao" but comes after it, because the last
  // group follows Z.
  EXPECT_EQ(second.back().group, FollowGroups::kOtherGroup);
  EXPECT_FALSE(groups.HasMore());
}

TEST(FollowGroups, ClearingLeavesNothingAndAnEmptyReplyShowsNothing) {
  FollowGroups groups;
  groups.Add({});
  EXPECT_FALSE(groups.HasMore());
  groups.Add(Rows("b", 3));
  groups.Clear();
  EXPECT_FALSE(groups.HasMore());
  // Clearing drops the rows themselves and not just the position reached: index 1 is B, which held
  // three.
  EXPECT_EQ(groups.RowCount(1), 0u);
  EXPECT_TRUE(groups.NextBatch(20).empty());
}

// The result of parsing is not checked, so a slip in a test's JSON shows up only as missing or
// empty rows further on.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

TEST(FollowUserInfo, FollowFansAndSearchRepliesAreReadLenientlyAndOnlyFollowsFollowBack) {
  const auto follows = ReadFollowList(Parse(R"({"list":[
      {"token":"t1","nickname":"Alice","avatar":"http://a","sign":"s","timeHint":"2天前",
       "vipLevel":"3","vipStatus":1,"gender":1,"age":"25","isFriend":1,"godIcons":["i1","i2"]},
      {"nickname":7},
      "not an object"]})"));
  // An element that is no object still gives a row, with empty fields, so rows and reply elements
  // keep the same positions. Numbers sent as text are converted, "25" to 25, and a number in place
  // of a name becomes text.
  ASSERT_EQ(follows.size(), 3u);
  EXPECT_EQ(follows[0].token, "t1");
  EXPECT_EQ(follows[0].nickname, "Alice");
  EXPECT_EQ(follows[0].timeHint, "2天前");
  EXPECT_EQ(follows[0].vipLevel, 3);
  EXPECT_EQ(follows[0].age, 25);
  EXPECT_EQ(follows[0].gender, 1);
  EXPECT_EQ(follows[0].isFriend, 1);
  EXPECT_EQ(follows[0].godIcons, (std::vector<std::string>{"i1", "i2"}));
  EXPECT_EQ(follows[1].nickname, "7");
  EXPECT_EQ(follows[1].isFriend, 0);
  EXPECT_TRUE(follows[2].token.empty());

  const auto fans = ReadFansList(Parse(R"({"list":[{"fansToken":"f1","token":"x","nickname":"bob",
      "isFriend":1,"age":30}]})"));
  ASSERT_EQ(fans.size(), 1u);
  // The fans reply has its own key for the token: "fansToken" wins, and the "token" beside it is
  // ignored. The isFriend of 1 in the reply is dropped as well, which leaves 0.
  EXPECT_EQ(fans[0].token, "f1");
  EXPECT_EQ(fans[0].nickname, "bob");
  EXPECT_EQ(fans[0].age, 30);
  EXPECT_EQ(fans[0].isFriend, 0);

  // A list that is no array and a reply that is null both read as no rows.
  EXPECT_TRUE(ReadFollowList(Parse(R"({"list":"x"})")).empty());
  EXPECT_TRUE(ReadFansList(Parse("null")).empty());

  // The search names its keys its own way; VIP fields and the follows-back mark stay 0.
  const auto found = ReadSearchUsers(Parse(R"({"user":[{"user_token":"u1","token":"x","nickname":"张伟",
      "time_hint":"刚刚","timeHint":"x","gender":"1","age":"19","vipLevel":5,"isFriend":1,
      "god_icons":["g1"],"godIcons":["x"]}]})"));
  // The reply also holds the follow list's spellings with "x" as their value, so reading the wrong
  // key would show up as "x" in a field.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].token, "u1");
  EXPECT_EQ(found[0].timeHint, "刚刚");
  EXPECT_EQ(found[0].gender, 1);
  EXPECT_EQ(found[0].age, 19);
  EXPECT_EQ(found[0].vipLevel, 0);
  EXPECT_EQ(found[0].isFriend, 0);
  EXPECT_EQ(found[0].godIcons, std::vector<std::string>{"g1"});
  // Users are looked for under "user" only; a reply shaped like the follow list gives nothing.
  EXPECT_TRUE(ReadSearchUsers(Parse(R"({"list":[]})")).empty());
}

}  // namespace
