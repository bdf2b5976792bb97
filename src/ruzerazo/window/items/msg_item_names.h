// The message rows' vocabulary: skins, control names, images, colours and texts.
#pragma once

#include <cstdint>

namespace msg_item_names {

// ---- Skins --------------------------------------------------------------------------------------
inline constexpr wchar_t kBaseSkin[] = L"ruzerazo/msg_item_base.xml";
inline constexpr wchar_t kTextSkin[] = L"ruzerazo/msg_item_text.xml";
inline constexpr wchar_t kDaShangSkin[] = L"ruzerazo/msg_item_dashang.xml";
inline constexpr wchar_t kRedPacketSkin[] = L"ruzerazo/msg_item_red_packet.xml";
inline constexpr wchar_t kBlindDateSkin[] = L"ruzerazo/msg_item_blind_date.xml";

// ---- Controls of the base row -------------------------------------------------------------------
inline constexpr wchar_t kAvatar[] = L"iv_avatar";
inline constexpr wchar_t kMsgBox[] = L"MsgBox";
inline constexpr wchar_t kTopBox[] = L"top_box";
inline constexpr wchar_t kAgeGenderBox[] = L"hbox_age_gender";
inline constexpr wchar_t kGender[] = L"gender";
inline constexpr wchar_t kAge[] = L"age";
inline constexpr wchar_t kName[] = L"name";
inline constexpr wchar_t kVip[] = L"vip";
inline constexpr wchar_t kDegree[] = L"degree";
inline constexpr wchar_t kGuardDegree[] = L"guard_degree";

// ---- Controls of the kinds' contents ------------------------------------------------------------
inline constexpr wchar_t kText[] = L"text";
inline constexpr wchar_t kEmojiResult[] = L"emoji_result";
inline constexpr wchar_t kStickerName[] = L"sticker_name";
inline constexpr wchar_t kUserName[] = L"user_name";
inline constexpr wchar_t kGift[] = L"gift";
inline constexpr wchar_t kCount[] = L"count";
inline constexpr wchar_t kMemo[] = L"memo";
inline constexpr wchar_t kBossName[] = L"boss_name";
inline constexpr wchar_t kBlindDateLabel[] = L"Label";  // "Label1".."Label5"
inline constexpr int kBlindDateLabels = 5;

// ---- Images -------------------------------------------------------------------------------------
inline constexpr wchar_t kMale[] = L"white_male.png";
inline constexpr wchar_t kFemale[] = L"white_female.png";
// The owner's badge: the file's name ends in a blank.
inline constexpr wchar_t kOwnerBadge[] = L"btn_master.png ";
inline constexpr wchar_t kAdminBadge[] = L"btn_admin.png";
// The gift row's admin badge names the file with a blank at its end.
inline constexpr wchar_t kGiftAdminBadge[] = L"btn_admin.png ";
inline constexpr wchar_t kHostBadge[] = L"btn_host.png";
inline constexpr wchar_t kRadioHostBadge[] = L"btn_host_radio.png";
inline constexpr wchar_t kGoldGuard[] = L"label_radio_gold.png";
inline constexpr wchar_t kSilverGuard[] = L"label_radio_silver.png";
inline constexpr wchar_t kBronzeGuard[] = L"label_radio_bronze.png";

// ---- Colours ------------------------------------------------------------------------------------
inline constexpr wchar_t kColorDaShang[] = L"color_dashang";
inline constexpr wchar_t kColorMute[] = L"color_mute";
inline constexpr wchar_t kColorTip[] = L"green_tip";
inline constexpr wchar_t kColorWhite[] = L"white";
inline constexpr wchar_t kBlueGender[] = L"blue_gender";
inline constexpr wchar_t kPinkGender[] = L"pink_gender";

// ---- Texts --------------------------------------------------------------------------------------
inline constexpr wchar_t kEntered[] = L"进入房间";
inline constexpr wchar_t kLeft[] = L"离开房间";
inline constexpr wchar_t kSeatUp[] = L"上";
inline constexpr wchar_t kSeatDown[] = L"下";
inline constexpr wchar_t kSeatSuffix[] = L"号座位";
inline constexpr wchar_t kMutedFiveMinutes[] = L"被禁言5分钟";
inline constexpr wchar_t kGroups[] = L" 组  ";
inline constexpr wchar_t kTimes[] = L"x";
inline constexpr wchar_t kMatched1[] = L"恭喜";
inline constexpr wchar_t kMatched2[] = L"和";
inline constexpr wchar_t kMatched3[] = L"牵手成功";
inline constexpr wchar_t kChoseWhom[] = L"的心动对象为";
inline constexpr wchar_t kChoseNobody[] = L"未选择心动对象";

// ---- Keys, codes, sizes -------------------------------------------------------------------------
inline constexpr char kExtVipLevel[] = "diamond_vip_level_v2";
inline constexpr char kExtBirthday[] = "birthday";
inline constexpr char kExtGender[] = "gender";
inline constexpr char kExtNickname[] = "nickname";
inline constexpr char kExtAvatar[] = "avatar";
inline constexpr char kMale1[] = "1";
inline constexpr char kInLove[] = "1";
inline constexpr char kEmojiWithResult[] = "1";
inline constexpr char kKeySeparator[] = "---";
inline constexpr int kNotificationEntered = 301;
inline constexpr int kNotificationLeft = 302;
// The row's text is laid out this much narrower than the row (avatar and margins).
inline constexpr int kTextInset = 80;
// Of that, the avatar and its margin, which a row without an avatar (a tip) gives to its text.
inline constexpr int kAvatarColumn = 48;
inline constexpr int kEmojiSize = 50;
inline constexpr int kBlindDateNameWidth = 70;
inline constexpr int kGiftImageSize = 48;
inline constexpr int64_t kEmojiResultDelayUs = 2'000'000;

}  // namespace msg_item_names
