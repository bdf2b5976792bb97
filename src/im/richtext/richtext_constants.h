// The vocabulary of private chat's texts and emoji: string-table ids, file and folder names,
// skin names and log texts, in one place.
#pragma once

namespace richtext_names {

// Day texts of the time labels (string table).
inline constexpr wchar_t kDayToday[] = L"STRID_SESSION_ITEM_DAY_TODAY";
inline constexpr wchar_t kDayYesterday[] = L"STRID_SESSION_ITEM_DAY_YESTERDAY";
inline constexpr const wchar_t* kWeekdayIds[] = {
    L"STRID_SESSION_ITEM_DAY_MONDAY",   L"STRID_SESSION_ITEM_DAY_TUESDAY",
    L"STRID_SESSION_ITEM_DAY_WEDNESDAY", L"STRID_SESSION_ITEM_DAY_THURSDAY",
    L"STRID_SESSION_ITEM_DAY_FRIDAY",   L"STRID_SESSION_ITEM_DAY_SATURDAY",
    L"STRID_SESSION_ITEM_DAY_SUNDAY"};
inline constexpr wchar_t kMonthDayFormat[] = L"%02d-%02d";
inline constexpr wchar_t kDateFormat[] = L"%04d-%02d-%02d";
inline constexpr wchar_t kClockFormat[] = L"%02d:%02d";

// A custom message whose attachment has this "type" is a notice.
inline constexpr char kCustomTypeKey[] = "type";
inline constexpr int kCustomNoticeType = 4;

// Below the program folder.
inline constexpr wchar_t kEmojiTableFile[] = L"res/emoji.xml";
inline constexpr wchar_t kEmojiFolder[] = L"res/emoji/";
inline constexpr wchar_t kStickerFolder[] = L"res/stickers/";
inline constexpr char kEmojiTagAttribute[] = "Tag";
inline constexpr char kEmojiFileAttribute[] = "File";

// Log texts.
inline constexpr wchar_t kLogEmojiMissing[] = L"emoj {0} {1} miss";
inline constexpr wchar_t kLogEmojiInsertFailed[] = L"insert emoj {0} {1} fail";
inline constexpr wchar_t kLogOpenXmlFailed[] = L"open xml file fail: {0}";
inline constexpr wchar_t kLogLoadXmlFailed[] = L"load xml fail: {0}";
inline constexpr wchar_t kLogEmojiSkipped[] = L"emoji element without Tag or File skipped: line {0}";

}  // namespace richtext_names
