// The room's user card without the toolkit: the profile it shows ("result" of
// api::GetUserSimpleProfile, read leniently) and the actions its grid offers for the rights
// word the room window computed. Plain values, any thread.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

// The rights bits of (viewer, member).
inline constexpr int kProfileRightAny = 1;
inline constexpr int kProfileRightSeat = 2;
inline constexpr int kProfileRightMuteWords = 4;
inline constexpr int kProfileRightKick = 8;

struct GodCategoryInfo {
  std::string catId, catName, catLogo, propertyValue, unit;
  int price = 0, originPrice = 0, hasDiscount = 0;
  double discountRatio = 0;
};

struct UserCardInfo {
  std::string wekNo, sign, userId, avatar, nickname, gender, birthday, diamondVipLevel, godId;
  int isAuth = 0, isGod = 0, isFollowed = 0;
  std::vector<GodCategoryInfo> godCatList;
};

UserCardInfo ReadUserCardInfo(const Json::Value& result);
// The categories' names, each followed by "/", the last "/" dropped ("" for none); nameless
// categories are left out.
std::string CategoryNames(const UserCardInfo& info);

// One item of the action grid: its control name, text and icon.
struct CardAction {
  std::string name;
  std::wstring text;
  std::wstring image;
  bool operator==(const CardAction&) const = default;
};
// The grid's items in order for the rights word and the member's flags.
std::vector<CardAction> CardActions(int rights, bool seat_muted, bool text_muted, bool seat_lockable);
// The grid's placement: item i's left and top margin (design pixels), and the box's height.
struct CardGridSpot {
  int left = 0;
  int top = 0;
};
CardGridSpot CardGridPlace(int index);
int CardGridHeight(int items);

// The rights word of the viewer for a member (0 bits but 1 for himself).
struct ProfileRightsInput {
  bool self = false;               // the member is the viewer
  bool viewer_owner = false;       // the viewer owns the room
  bool viewer_admin = false;
  bool viewer_on_host_seat = false;
  bool member_owner = false;
  bool member_admin = false;
  bool member_host = false;        // on the host seat
  bool member_on_guest_seat = false;
  bool dispatch_room = false;      // template 1
};
int ProfileRights(const ProfileRightsInput& in);
