/*
 * Turns a profile reply, and the facts about a viewer and a member, into plain values a card
 * window can draw. CardActions reads a rights word with the same bits ProfileRights sets and gives
 * the grid's items, which CardGridPlace and CardGridHeight then lay out by index and count.
 * Nothing is kept between calls, so each result depends on the arguments alone.
 */
#include "im/social/user_card.h"

#include "common/json/json_read.h"

namespace {

constexpr int kGridColumns = 3;
constexpr int kGridColumnWidth = 95;
constexpr int kGridRowHeight = 85;
constexpr int kGridOneRow = 60;
// One row step plus the height of a single row: 85 + 60 = 145.
constexpr int kGridTwoRows = 145;

}  // namespace

UserCardInfo ReadUserCardInfo(const Json::Value& result) {
  UserCardInfo info;
  info.wekNo = JsonString(result, "wekNo");
  info.sign = JsonString(result, "sign");
  info.userId = JsonString(result, "userId");
  info.avatar = JsonString(result, "avatar");
  info.nickname = JsonString(result, "nickname");
  info.gender = JsonString(result, "gender");
  info.birthday = JsonString(result, "birthday");
  info.isAuth = JsonInt(result, "isAuth");
  info.diamondVipLevel = JsonString(result, "diamondVipLevel");
  info.isGod = JsonInt(result, "isGod");
  info.godId = JsonString(result, "godId");
  info.isFollowed = JsonInt(result, "isFollowed");
  for (const Json::Value& cat : JsonElements(JsonMember(result, "godCatList"))) {
    GodCategoryInfo c;
    c.catId = JsonString(cat, "catId");
    c.catName = JsonString(cat, "catName");
    c.catLogo = JsonString(cat, "catLogo");
    c.propertyValue = JsonString(cat, "propertyValue");
    c.unit = JsonString(cat, "unit");
    c.price = JsonInt(cat, "price");
    c.originPrice = JsonInt(cat, "originPrice");
    c.hasDiscount = JsonInt(cat, "has_discount");
    const Json::Value& ratio = JsonMember(cat, "discountRatio");
    // jsoncpp's asDouble throws on a string, so a ratio sent as text counts as 0 instead of ending
    // the read.
    c.discountRatio = ratio.isNumeric() ? ratio.asDouble() : 0;
    info.godCatList.push_back(c);
  }
  return info;
}

std::string CategoryNames(const UserCardInfo& info) {
  std::string text;
  // A category without a name adds no lone "/".
  for (const GodCategoryInfo& cat : info.godCatList) {
    if (!cat.catName.empty()) text += cat.catName + "/";
  }
  // pop_back on an empty string is undefined, hence the test. Names "A", "" and "B" build "A/B/"
  // and leave "A/B".
  if (!text.empty()) text.pop_back();
  return text;
}

// The blocks are tested in a fixed order, which is the order on the grid. Rights 13 (1 + 4 + 8)
// give mute_words, kick_out and black; kProfileRightAny alone gives an empty grid.
std::vector<CardAction> CardActions(int rights, bool seat_muted, bool text_muted, bool seat_lockable) {
  std::vector<CardAction> actions;
  if (rights & kProfileRightSeat) {
    actions.push_back({"mute_voice", seat_muted ? L"取消静音" : L"静音",
                       seat_muted ? L"icon_mute_voice_open.png" : L"icon_mute_voice.png"});
    actions.push_back({"let_down_seat", L"抱下麦", L"icon_shut_down_mic.png"});
    if (seat_lockable) actions.push_back({"lock_seat", L"封闭该座位", L"icon_close_seat.png"});
  }
  if (rights & kProfileRightMuteWords) {
    actions.push_back({"mute_words", text_muted ? L"解除禁言" : L"禁言",
                       text_muted ? L"icon_mute_words_open.png" : L"icon_mute_words.png"});
  }
  if (rights & kProfileRightKick) {
    actions.push_back({"kick_out", L"请出房间", L"icon_exit_room.png"});
    actions.push_back({"black", L"拉黑", L"icon_black.png"});
  }
  return actions;
}

// Fills rows from the left: index 4 is column 1 of row 1, so left 95 and top 85.
CardGridSpot CardGridPlace(int index) {
  return {kGridColumnWidth * (index % kGridColumns), kGridRowHeight * (index / kGridColumns)};
}

int CardGridHeight(int items) {
  if (items <= 0) return 0;
  // Two rows are the most it returns, enough for the 3 + 1 + 2 = 6 items CardActions can give. A
  // seventh item would need a third height here.
  return items <= kGridColumns ? kGridOneRow : kGridTwoRows;
}

int ProfileRights(const ProfileRightsInput& in) {
  if (in.self) return kProfileRightAny;
  int rights = kProfileRightAny;
  if (in.viewer_on_host_seat && in.member_on_guest_seat) rights |= kProfileRightSeat;
  const bool manager = in.viewer_owner || in.viewer_admin;
  const bool listener =
      !in.member_owner && !in.member_admin && !in.member_host && !in.member_on_guest_seat;
  // Someone on a guest seat is no listener, so this right reaches him only in a dispatch room.
  if (manager && (listener || (in.dispatch_room && in.member_on_guest_seat))) {
    rights |= kProfileRightMuteWords;
  }
  // An owner gets this right over any other member, an admin only over those who are neither owner
  // nor admin. An admin viewing a plain listener ends with 1 + 4 + 8 = 13.
  if (in.viewer_owner || (in.viewer_admin && !in.member_owner && !in.member_admin)) {
    rights |= kProfileRightKick;
  }
  return rights;
}
