// The wait lists: the list per template, seat type and gender; one row per token; the heads.
#include "ruzerazo/window/wait_lists.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wait_lists_test {

// The gender matters only for the lists of template 2, so the other tests leave it empty.
RoomMember WaitingMember(const std::string& token, int seat_type, const std::string& gender = "") {
  RoomMember m;
  m.token = token;
  m.seat_type = seat_type;
  m.gender = gender;
  return m;
}

// The tokens come in row order, so a comparison also catches a row in the wrong place or a
// duplicate.
std::vector<std::string> WaitingTokens(const WaitLists& lists, int list) {
  std::vector<std::string> tokens;
  for (const auto& m : lists.list(list).members) tokens.push_back(m.token);
  return tokens;
}

TEST(WaitListsTest, TheListTakingAMemberFollowsTheTemplate) {
  struct Case {
    int room_template;
    int seat_type;
    const char* gender;
    std::optional<int> list;
  };
  // Template 1 sends type 4 to list 0 and other types, even -2, to list 1. Template 2 looks at the
  // gender too: type 6 goes to list 0 with "1" but to list 1 with "0". Template 4 maps types 1 to
  // 3 to lists 0 to 2 and has no list for the rest. Any other template tried here uses list 0.
  for (const Case c : {
           Case{1, 4, "", 0}, Case{1, 5, "", 1}, Case{1, -2, "", 1},
           Case{2, 6, "1", 0}, Case{2, 6, "0", 1}, Case{2, 7, "", 1},
           Case{4, 1, "", 0}, Case{4, 2, "", 1}, Case{4, 3, "", 2},
           Case{4, 0, "", std::nullopt}, Case{4, 4, "", std::nullopt},
           Case{3, 7, "1", 0}, Case{0, 2, "", 0}, Case{9, 3, "", 0},
       }) {
    // Fresh lists for each case, so that finding "t" below can only come from this case's own Add.
    WaitLists lists;
    lists.ApplyTemplate(c.room_template);
    const auto member = WaitingMember("t", c.seat_type, c.gender);
    EXPECT_EQ(lists.ListFor(member), c.list) << c.room_template << " " << c.seat_type;
    EXPECT_EQ(lists.Add(member), c.list);
    EXPECT_EQ(lists.Contains("t"), c.list.has_value());
  }
}

TEST(WaitListsTest, TitlesAndSeatTypesPerTemplateAListNotNamedKeepsItsOwn) {
  // One object goes through all the templates, and their order matters: list 2 still has its title
  // from template 4 after template 2, and list 1 keeps the one from template 1 after template 3.
  WaitLists lists;
  lists.ApplyTemplate(4);
  EXPECT_EQ(lists.list(0).title, "黄金守护");
  EXPECT_EQ(lists.list(1).title, "白银守护");
  EXPECT_EQ(lists.list(2).title, "青铜守护");
  EXPECT_EQ(lists.list(2).seat_type, "3");
  lists.ApplyTemplate(2);
  EXPECT_EQ(lists.list(0).title, "男神列表");
  EXPECT_EQ(lists.list(1).seat_type, "7");
  EXPECT_EQ(lists.list(2).title, "青铜守护");
  lists.ApplyTemplate(1);
  EXPECT_EQ(lists.list(0).title, "老板列表");
  EXPECT_EQ(lists.list(1).title, "大神列表");
  EXPECT_EQ(lists.list(2).title, "试音记录");
  lists.ApplyTemplate(3);
  EXPECT_EQ(lists.list(0).title, "用户列表");
  EXPECT_EQ(lists.list(0).seat_type, "0");
  EXPECT_EQ(lists.list(1).title, "大神列表");
}

TEST(WaitListsTest, AMemberHasOneRowAndTheHeadCountsRows) {
  WaitLists lists;
  lists.ApplyTemplate(4);
  // An empty list shows its bare title; the count in brackets appears only once there are rows.
  EXPECT_EQ(lists.Head(0), "黄金守护");
  EXPECT_EQ(lists.Add(WaitingMember("a", 1)), 0);
  EXPECT_EQ(lists.Add(WaitingMember("b", 1)), 0);
  EXPECT_EQ(lists.Head(0), "黄金守护(2)");
  // Asking again for another level moves the row.
  EXPECT_EQ(lists.Add(WaitingMember("a", 3)), 2);
  // The old row had to go when "a" was added to list 2, or the token would wait in two lists at
  // once.
  EXPECT_EQ(WaitingTokens(lists, 0), (std::vector<std::string>{"b"}));
  EXPECT_EQ(WaitingTokens(lists, 2), (std::vector<std::string>{"a"}));
  // Asking for a level without a list removes the old row and adds none.
  EXPECT_EQ(lists.Add(WaitingMember("a", 0)), std::nullopt);
  EXPECT_FALSE(lists.Contains("a"));
  EXPECT_EQ(lists.Head(2), "青铜守护");
  // No row under an empty token.
  EXPECT_EQ(lists.Add(WaitingMember("", 1)), std::nullopt);
  EXPECT_EQ(WaitingTokens(lists, 0), (std::vector<std::string>{"b"}));
}

TEST(WaitListsTest, RemoveFindsTheTokenAnEmptyOrUnknownTokenRemovesNothing) {
  WaitLists lists;
  lists.ApplyTemplate(2);
  lists.Add(WaitingMember("m", 6, "1"));
  lists.Add(WaitingMember("f", 7, "0"));
  EXPECT_EQ(lists.Remove(""), std::nullopt);
  EXPECT_EQ(lists.Remove("x"), std::nullopt);
  // The result is the index of the list that held the row, so a caller knows which one to redraw;
  // the second call finds nothing.
  EXPECT_EQ(lists.Remove("f"), 1);
  EXPECT_EQ(lists.Remove("f"), std::nullopt);
  EXPECT_TRUE(lists.Contains("m"));
  EXPECT_FALSE(lists.Contains(""));
}

TEST(WaitListsTest, ClearingASeatTypeEmptiesEveryListOfThatType) {
  WaitLists lists;
  lists.ApplyTemplate(1);  // types 4, 5, 5
  lists.Add(WaitingMember("boss", 4));
  lists.Add(WaitingMember("god", 5));
  // List 2 is reported although it held no rows: the result names the lists of that type, not
  // those that changed.
  EXPECT_EQ(lists.ClearSeatType("5"), (std::vector<int>{1, 2}));
  EXPECT_FALSE(lists.Contains("god"));
  EXPECT_TRUE(lists.Contains("boss"));
  EXPECT_TRUE(lists.ClearSeatType("9").empty());
  EXPECT_TRUE(lists.ClearSeatType("").empty());
  lists.ClearAll();
  EXPECT_FALSE(lists.Contains("boss"));
}

}  // namespace
