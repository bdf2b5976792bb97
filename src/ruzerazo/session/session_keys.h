// The words of the room-session parts here: reply keys, log lines, user texts and skin names.
#pragma once

namespace session_keys {

// Emoji allowance reply ("result").
inline constexpr char kGetNewEmoji[] = "getNewEmoji";
inline constexpr char kEmojiCount[] = "emojiCount";
inline constexpr char kBuyEmojis[] = "buyEmojis";
inline constexpr char kEmojiId[] = "emojiId";
// The allowance says an emoji was unlocked since the last reply.
inline constexpr char kNewEmojiUnlocked[] = "1";
inline constexpr char kFreeEmoji[] = "0";  // need_unlock of an emoji anybody may use
inline constexpr wchar_t kNewEmojiToast[] = L"您解锁了新的动态表情!";

// Sound-level message data.
inline constexpr char kSoundUserId[] = "userId";
inline constexpr char kSoundLevel[] = "sound";
// Room-tip message data.
inline constexpr char kRoomTipMsg[] = "msg";

inline constexpr wchar_t kLogGetRoomEmojis[] = L"GetRoomEmojis ret = {0} response_code = {1} ";
inline constexpr wchar_t kLogGetRoomEmojiCount[] =
    L"GetRoomEmojiCount ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogSeverKickOut[] =
    L"SeverKickOut ret = {0} response_code = {1} reply = {2}";
inline constexpr wchar_t kLogSeverKickOutFailed[] =
    L"SeverKickOut failed: response_code = {0} code = {1} msg = {2}";

// Take-away row.
inline constexpr wchar_t kRowNickname[] = L"nickname_label";
inline constexpr wchar_t kRowWekNo[] = L"wek_no_label";
inline constexpr wchar_t kRowAvatar[] = L"avatar_image";
inline constexpr wchar_t kRowCheck[] = L"take_away_cb";
inline constexpr wchar_t kWekNoPrefix[] = L"ID: ";

}  // namespace session_keys
