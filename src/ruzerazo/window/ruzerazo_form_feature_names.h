// The room window's texts and names of its emoji panel and rank lists (the rest are in
// ruzerazo_form_names.h).
#pragma once

namespace room_form_names {

// ---- Rank lists
inline constexpr wchar_t kLogRicherRank[] = L"GetRoomRicherRank ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogCharmRank[] = L"GetRoomCharmRank ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kRankListSkin[] = L"ruzerazo/dashang_list_item.xml";

// ---- Emoji panel
inline constexpr wchar_t kEmojiReloadId[] = L"download";
inline constexpr wchar_t kEmojiLockedToast[] = L"每天第一次进入聊天室可解锁两个动态表情";
inline constexpr wchar_t kEmojiBoughtToast[] = L"购买成功！";
inline constexpr char kEmojiForEver[] = "永久";
inline constexpr char kEmojiGame[] = "1";
inline constexpr char kEmojiNotHeldCode[] = "8056";
inline constexpr wchar_t kEmojiBuyTitle[] = L"提示";
inline constexpr wchar_t kEmojiBuyYes[] = L"确定";
inline constexpr wchar_t kEmojiBuyNo[] = L"取消";
inline constexpr wchar_t kLogSpecialEmoji[] = L"sendSpecialEmoji ---- ret {0} code {1} reply ---- {2} ";
inline constexpr wchar_t kLogBuyEmoji[] = L"BuyEmoji ---- ret {0} code {1} reply ---- {2} ";
// The panel's top-left corner from the face button's.
inline constexpr int kEmojiPanelLeft = -150;
inline constexpr int kEmojiPanelTop = -250;

}  // namespace room_form_names
