/*
 * Derives what the chat shows or decides from a message: its session, its time label, whether it
 * is a notice. A label starts as milliseconds, which become local calendar dates to compare with
 * today and yesterday; the first matching case then picks a text from the string table or a number
 * format. The one lasting state here is the table of weekday texts, filled when WeekdayText is
 * first called.
 */
#include "im/richtext/message_text.h"

#include <array>
#include <cwchar>
#include <optional>

#include "common/json/json_read.h"
#include "im/im_account.h"
#include "im/richtext/richtext_constants.h"
#include "platform/base/json_reader.h"
#include "platform/ui/core/string_table.h"

namespace nim_comp {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr std::time_t kSecondsPerDay = 86400;
constexpr int64_t kMicrosecondsPerDay = 86'400'000'000;
constexpr int kDaysInWeek = 7;
constexpr int kFirstYear = 1900;  // of the calendar's year count
// The labels write a year in four digits: a later one is no date a message can have.
constexpr int kLastYear = 9999;

std::wstring Text(const wchar_t* id) { return ui::MutiLanSupport::GetInstance()->GetStringViaID(id); }

bool SameDate(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

// Monday 1 ... Sunday 7.
int MondayBasedWeekday(const std::tm& date) { return date.tm_wday == 0 ? kDaysInWeek : date.tm_wday; }

// The local midnight of the date, or -1 when the calendar cannot place it.
std::time_t Midnight(const std::tm& date) {
  std::tm day = date;
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  // Lets mktime work out daylight saving for midnight itself; the flag copied from the message's
  // hour may be wrong for midnight on a changeover day.
  day.tm_isdst = -1;
  return std::mktime(&day);
}

template <typename... Args>
std::wstring Printf(const wchar_t* format, Args... args) {
  std::array<wchar_t, 32> buffer{};
  // swprintf returns a negative number when the text does not fit the buffer, which yields an
  // empty string. The longest format used here, the full date, takes 10 of the 32 characters.
  const int written = std::swprintf(buffer.data(), buffer.size(), format, args...);
  return written > 0 ? std::wstring(buffer.data(), static_cast<size_t>(written)) : std::wstring();
}

}  // namespace

std::string SessionIdOf(const nim::IMMessage& msg) {
  if (msg.session_type_ != nim::kNIMSessionTypeP2P) return msg.receiver_accid_;
  return IsSelfImAccount(msg.sender_accid_) ? msg.receiver_accid_ : msg.sender_accid_;
}

std::wstring FormatMessageTime(int64_t ms, bool short_form) {
  return FormatMessageTime(ms, short_form, std::time(nullptr));
}

std::wstring FormatMessageTime(int64_t ms, bool short_form, std::time_t now) {
  if (ms <= 0) return L"";
  const std::time_t seconds = static_cast<std::time_t>(ms / kMsPerSecond);
  const std::time_t yesterday_time = now - kSecondsPerDay;
  std::tm message{};
  std::tm today{};
  std::tm yesterday{};
  // A time past what the calendar can hold has no date: no label rather than garbage.
  if (!localtime_r(&seconds, &message) || !localtime_r(&now, &today) ||
      !localtime_r(&yesterday_time, &yesterday) || message.tm_year > kLastYear - kFirstYear) {
    return L"";
  }
  std::wstring day;
  const bool of_today = SameDate(message, today);
  // The order of the cases matters. On Wednesday 2025-01-01, a message of Tuesday 2024-12-31 is
  // yesterday's before the week is considered, and one of Monday 2024-12-30 gets its weekday
  // although the year differs, because the week is tested before the year.
  if (of_today) {
    day = Text(richtext_names::kDayToday);
  } else if (SameDate(message, yesterday)) {
    day = Text(richtext_names::kDayYesterday);
  } else if (IsEarlierThisWeek(message, today)) {
    day = WeekdayText(MondayBasedWeekday(message));
  } else if (message.tm_year == today.tm_year) {
    day = Printf(richtext_names::kMonthDayFormat, message.tm_mon + 1, message.tm_mday);
  } else {
    day = Printf(richtext_names::kDateFormat, message.tm_year + kFirstYear, message.tm_mon + 1, message.tm_mday);
  }
  const std::wstring clock = Printf(richtext_names::kClockFormat, message.tm_hour, message.tm_min);
  if (short_form) return of_today ? clock : day;
  return day + L" " + clock;
}

bool IsEarlierThisWeek(const std::tm& message_date, const std::tm& today) {
  const std::time_t message_midnight = Midnight(message_date);
  const std::time_t today_midnight = Midnight(today);
  if (message_midnight == -1 || today_midnight == -1) return false;
  // In a week that starts on Monday an earlier day has the smaller number, which is why Sunday
  // must be 7 and not tm_wday's 0. The number cannot tell weeks apart, so the distance decides: on
  // a Wednesday, this week's Monday is 2 days back and passes, last week's is 9 and fails.
  if (MondayBasedWeekday(today) <= MondayBasedWeekday(message_date)) return false;
  const int64_t microseconds = (static_cast<int64_t>(today_midnight) - message_midnight) * 1'000'000;
  const int64_t days = microseconds / kMicrosecondsPerDay;
  // A later date (a peer's clock ahead) is no earlier day of this week.
  return days >= 0 && days <= kDaysInWeek;
}

std::wstring WeekdayText(int weekday) {
  // Resolved once: the language is fixed for the life of the process.
  static const std::array<std::wstring, kDaysInWeek> texts = [] {
    std::array<std::wstring, kDaysInWeek> resolved;
    for (int i = 0; i < kDaysInWeek; ++i) resolved[i] = Text(richtext_names::kWeekdayIds[i]);
    return resolved;
  }();
  // The table starts with Monday at index 0, so 1 reads texts[0] and 7 reads texts[6]; without
  // this test 0 would read before the array.
  if (weekday < 1 || weekday > kDaysInWeek) return L"";
  return texts[weekday - 1];
}

bool IsNoticeMessage(const nim::IMMessage& msg) {
  if (msg.type_ == nim::kNIMMessageTypeNotification || msg.type_ == nim::kNIMMessageTypeTips) return true;
  if (msg.type_ != nim::kNIMMessageTypeCustom) return false;
  Json::Value attach;
  // Valid JSON may still be an array or a number, so the object test comes before the key is read.
  if (!ParseJsonText(msg.attach_, attach) || !attach.isObject()) return false;
  return JsonInt(attach, richtext_names::kCustomTypeKey) == richtext_names::kCustomNoticeType;
}

std::wstring StripWhitespace(std::wstring_view text) {
  std::wstring stripped;
  stripped.reserve(text.size());
  for (wchar_t c : text) {
    // Only these six characters go; an ideographic space, for one, stays, so a text made of it
    // does not come out empty.
    if (c != L'\r' && c != L'\n' && c != L'\t' && c != L'\v' && c != L'\f' && c != L' ') stripped.push_back(c);
  }
  return stripped;
}

bool ParseJsonText(std::string_view text, Json::Value& value) {
  std::optional<Json::Value> parsed = nbase::ReadJson(text);
  // On failure the caller's value keeps what it held.
  if (!parsed) return false;
  value = std::move(*parsed);
  return true;
}

}  // namespace nim_comp
