// The social lists' vocabulary: reply keys, skin files, control names and log lines.
#pragma once

#include "ui/http/http_service.h"

namespace social {

// The rows' pictures (avatars and category icons) in the download cache.
inline constexpr HttpResourceType kRowPictureResource = HttpResourceType(2);

// Keys of the follow and fans replies ("result"."list" elements).
namespace key {
// The array of both the follow and the fans reply; a search reply has its people under "user"
// instead.
inline constexpr char kList[] = "list";
inline constexpr char kToken[] = "token";
// Fans carry their token under this key. Read with "token", each fan would get an empty one, and a
// double click would open no one's homepage.
inline constexpr char kFansToken[] = "fansToken";
inline constexpr char kNickname[] = "nickname";
inline constexpr char kAvatar[] = "avatar";
inline constexpr char kSign[] = "sign";
inline constexpr char kTimeHint[] = "timeHint";
inline constexpr char kVipLevel[] = "vipLevel";
inline constexpr char kVipStatus[] = "vipStatus";
// Read as a number, where 1 stands for male.
inline constexpr char kGender[] = "gender";
inline constexpr char kAge[] = "age";
// Read from follow replies only; the row shows its mark for exactly 1.
inline constexpr char kIsFriend[] = "isFriend";
inline constexpr char kGodIcons[] = "godIcons";
// Keys of a search reply's people ("result"."user" elements) where they differ.
inline constexpr char kUser[] = "user";
inline constexpr char kUserToken[] = "user_token";
// Passed to ReadCommon in place of "timeHint"; the icons' key below is replaced the same way.
inline constexpr char kTimeHintSearch[] = "time_hint";
inline constexpr char kGodIconsSearch[] = "god_icons";
}  // namespace key

// Skins and their controls.
inline constexpr wchar_t kFriendItemSkin[] = L"ruzerazo/friend_list_item.xml";
inline constexpr wchar_t kLoadMoreSkin[] = L"ruzerazo/load_more_item.xml";
// Control names must match those in the skin files. A name that is not found gives null, and
// InitInfo then leaves out that part of the row.
inline constexpr wchar_t kNickName[] = L"nickName";
inline constexpr wchar_t kHeadImage[] = L"head_image";
inline constexpr wchar_t kAgeGender[] = L"hbox_age_gender";
inline constexpr wchar_t kGender[] = L"gender";
inline constexpr wchar_t kAge[] = L"age";
inline constexpr wchar_t kGodIcons[] = L"god_icons";
inline constexpr wchar_t kSign[] = L"sign";
inline constexpr wchar_t kTimeHint[] = L"timeHint";
inline constexpr wchar_t kIsFriend[] = L"isFriend";
inline constexpr wchar_t kIcon[] = L"icon";
// Filled once per category icon; the control named "icon" inside it takes the picture.
inline constexpr wchar_t kIconItemSkin[] = L"ruzerazo/icon_item.xml";
// A colour's name, not its value. InitInfo compares it with the control's present one and sets it
// only when they differ.
inline constexpr wchar_t kMaleColour[] = L"blue_gender";
inline constexpr wchar_t kFemaleColour[] = L"pink_gender";
inline constexpr wchar_t kMaleSign[] = L"white_male.png";
inline constexpr wchar_t kFemaleSign[] = L"white_female.png";
inline constexpr wchar_t kFollowedText[] = L"已关注";
inline constexpr wchar_t kFollowText[] = L"关注";
// The sender name that OnClicked accepts; clicks from other controls in the row load nothing.
inline constexpr wchar_t kLoadMore[] = L"loadMore";
// This control and "loading_pic" take turns: one is hidden when the other is shown.
inline constexpr wchar_t kLoad[] = L"load";
inline constexpr wchar_t kLoadingPic[] = L"loading_pic";
inline constexpr wchar_t kAddFollowsItemSkin[] = L"ruzerazo/add_friend_list_item.xml";

// The add-follows window.
inline constexpr wchar_t kAddFollowsForm[] = L"AddFollowsForm";
inline constexpr wchar_t kSkinFolder[] = L"ruzerazo";
// Only the file name, with the folder held apart in kSkinFolder, while the rows' skins carry the
// folder in their path.
inline constexpr wchar_t kAddFollowsSkin[] = L"add_follows_form.xml";
inline constexpr wchar_t kEditSearch[] = L"edit_search";
inline constexpr wchar_t kSearchList[] = L"search_list";
inline constexpr wchar_t kConfirm[] = L"confirm";

// The group titles of the follow tree.
inline constexpr int kGroupTitleHeight = 26;
// Negative, so a title 26 high overlaps what is above it by 1 and adds only 25 to the list's
// height.
inline constexpr int kGroupTitleTopMargin = -1;
inline constexpr int kGroupTitleTextMargin = 10;
inline constexpr wchar_t kGroupTitleFont[] = L"system_14";
inline constexpr wchar_t kGroupTitleColour[] = L"bk_listitem_hovered";
inline constexpr wchar_t kGroupNameColour[] = L"group_name";
inline constexpr wchar_t kTopSplitLine[] = L"top_splitLine";
inline constexpr wchar_t kSplitLineClass[] = L"splitline_hor_level2";

// Log lines of the replies.
inline constexpr wchar_t kLogFollowReply[] = L"GetFollowList ---- ret {0} code {1} reply ---- {2} ";
// The places are filled in the order of the << calls: the transport's result, the response code,
// then the reply with its secrets masked.
inline constexpr wchar_t kLogFansReply[] = L"GetFansList ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogSearchReply[] = L"SearchByKey ret = {0} response_code = {1} reply = {2}";

}  // namespace social
