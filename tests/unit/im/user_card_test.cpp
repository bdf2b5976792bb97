// The user card's plain parts: the rights word of (viewer, member), the action grid for it, the
// grid's placement, and the profile read leniently.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>
#include <vector>

#include "im/social/user_card.h"

namespace {

// Checks the card's functions from input to result, with no window. ProfileRights turns the roles
// into a word of bits, CardActions turns that word into an ordered list of buttons, and
// CardGridPlace and CardGridHeight lay such a list out by index and count. ReadUserCardInfo fills
// the profile from JSON, and CategoryNames joins its categories. Names strips the actions to their
// names, so a test can compare order without labels and icons.
std::vector<std::string> Names(const std::vector<CardAction>& actions) {
  std::vector<std::string> names;
  for (const CardAction& a : actions) names.push_back(a.name);
  return names;
}

TEST(UserCardTest, RightsFollowTheViewersRoleAndTheMembersPlace) {
  // A case sets just the facts that hold; the rest keep their defaults. Bit 2 needs the viewer on
  // the host seat and the member on a guest seat. An admin gets 1 | 8 = 9 on a seated guest, and a
  // dispatch room adds 4, making 13. Viewing oneself gives 1 whatever else is set.
  struct Case {
    const char* what;
    ProfileRightsInput in;
    int rights;
  } cases[] = {
      {"oneself, even as owner on the host seat", {.self = true, .viewer_owner = true, .viewer_on_host_seat = true}, 1},
      {"a listener's view of anyone", {}, 1},
      {"owner on a listener", {.viewer_owner = true}, 1 | 4 | 8},
      {"owner on an admin", {.viewer_owner = true, .member_admin = true}, 1 | 8},
      {"admin on the owner", {.viewer_admin = true, .member_owner = true}, 1},
      {"admin on an admin", {.viewer_admin = true, .member_admin = true}, 1},
      {"admin on a listener", {.viewer_admin = true}, 1 | 4 | 8},
      {"admin on the host", {.viewer_admin = true, .member_host = true}, 1 | 8},
      {"admin on a seated guest", {.viewer_admin = true, .member_on_guest_seat = true}, 1 | 8},
      {"admin on a seated guest of a dispatch room",
       {.viewer_admin = true, .member_on_guest_seat = true, .dispatch_room = true}, 1 | 4 | 8},
      {"host on a seated guest", {.viewer_on_host_seat = true, .member_on_guest_seat = true}, 1 | 2},
      {"host on a listener", {.viewer_on_host_seat = true}, 1},
      {"owner on the host seat on a seated guest",
       {.viewer_owner = true, .viewer_on_host_seat = true, .member_on_guest_seat = true}, 1 | 2 | 8},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileRights(c.in), c.rights) << c.what;
}

TEST(UserCardTest, TheGridOffersTheActionsOfTheBitsInOrderWithTheirStates) {
  // Bit 1 alone brings no button, so a plain viewer's grid is empty.
  EXPECT_TRUE(CardActions(1, false, false, true).empty());
  // The last argument says whether the seat can be locked; lock_seat appears between the other
  // seat action and mute_words when it is true.
  EXPECT_EQ(Names(CardActions(1 | 2 | 4 | 8, false, false, true)),
            (std::vector<std::string>{"mute_voice", "let_down_seat", "lock_seat", "mute_words", "kick_out",
                                      "black"}));
  EXPECT_EQ(Names(CardActions(2, false, false, false)),
            (std::vector<std::string>{"mute_voice", "let_down_seat"}))
      << "no lock without a lockable seat";
  // The name is the same in both states and only label and icon change. The second argument
  // switches the voice button, the third the words button.
  EXPECT_EQ(CardActions(2, true, false, false)[0],
            (CardAction{"mute_voice", L"取消静音", L"icon_mute_voice_open.png"}));
  EXPECT_EQ(CardActions(2, false, false, false)[0], (CardAction{"mute_voice", L"静音", L"icon_mute_voice.png"}));
  EXPECT_EQ(CardActions(4, false, true, false)[0],
            (CardAction{"mute_words", L"解除禁言", L"icon_mute_words_open.png"}));
  EXPECT_EQ(CardActions(4, false, false, false)[0], (CardAction{"mute_words", L"禁言", L"icon_mute_words.png"}));
}

TEST(UserCardTest, TheGridHasThreeColumnsAndTwoHeights) {
  struct Case {
    int index;
    int left;
    int top;
  } spots[] = {{0, 0, 0}, {1, 95, 0}, {2, 190, 0}, {3, 0, 85}, {5, 190, 85}};
  for (const Case& c : spots) {
    EXPECT_EQ(CardGridPlace(c.index).left, c.left) << c.index;
    EXPECT_EQ(CardGridPlace(c.index).top, c.top) << c.index;
  }
  // One row is 60 high and a second adds 85, so 4 items need 60 + 85 = 145, as do 6. No items take
  // no height.
  const int heights[][2] = {{0, 0}, {1, 60}, {3, 60}, {4, 145}, {6, 145}};
  for (const auto& [items, height] : heights) EXPECT_EQ(CardGridHeight(items), height) << items;
}

TEST(UserCardTest, TheProfileIsReadLenientlyAndTheCategoriesJoined) {
  Json::Value result;
  ASSERT_TRUE(Json::Reader().parse(
      R"({"nickname":"小鹿","wekNo":66001,"isFollowed":"1","gender":"2","diamondVipLevel":3,
          "godCatList":[{"catName":"王者荣耀","price":"20"},{"catName":"和平精英"},{"catName":""}]})",
      result));
  const UserCardInfo info = ReadUserCardInfo(result);
  EXPECT_EQ(info.nickname, "小鹿");
  EXPECT_EQ(info.wekNo, "66001") << "a number read as text";
  EXPECT_EQ(info.isFollowed, 1) << "a text read as a number";
  EXPECT_EQ(info.diamondVipLevel, "3");
  // The entry with an empty name stays in the list; it is left out only when the names are joined.
  ASSERT_EQ(info.godCatList.size(), 3u);
  EXPECT_EQ(info.godCatList[0].price, 20);
  EXPECT_EQ(CategoryNames(info), "王者荣耀/和平精英") << "the nameless one adds no slash";
  EXPECT_EQ(CategoryNames(ReadUserCardInfo(Json::Value(Json::objectValue))), "");
  // Each of these parses, so the reader really meets a null, an array, a string and an object with
  // mistyped fields. JsonCpp refuses a lookup by name on an array or a string, so the kind of
  // value has to be checked before its members are read.
  for (const char* junk : {"null", "[]", "\"x\"", R"({"godCatList":"x","isFollowed":{}})"}) {
    Json::Value v;
    ASSERT_TRUE(Json::Reader().parse(junk, v)) << junk;
    const UserCardInfo empty = ReadUserCardInfo(v);
    EXPECT_TRUE(empty.godCatList.empty()) << junk;
    EXPECT_EQ(empty.isFollowed, 0) << junk;
  }
}

}  // namespace
