/*
 * Turns clock values into display text and birthdays into ages. The age is computed against a date
 * passed in, and the form without a date fills in the local one, so the calculation itself does
 * not depend on the clock.
 */
#include "app/time_text.h"

#include <charconv>
#include <vector>

#include "app/text_util.h"
#include "platform/base/string_util.h"
#include "platform/base/time_util.h"

namespace {

constexpr size_t kBirthdayLength = 10;  // "yyyy-MM-dd"

// The whole text must be a number: from_chars skips no blanks, and its end pointer must reach the
// end of the text, so "1x" and " 1" fail.
bool ParseNumber(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, *value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string GetTimeStampString() { return std::to_string(nbase::NowFileTimeMilliseconds()); }

std::wstring FormatUnixTime(int64_t unix_seconds) {
  nbase::LocalTimeFields t = nbase::ToLocalTime(unix_seconds * 1000);
  return nbase::StringPrintf(L"%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                             t.minute, t.second);
}

std::string FormatMinSec(int seconds) {
  if (seconds < 0) seconds = 0;
  // Minutes are not carried into hours: 3725 seconds give "62:05".
  return nbase::StringPrintf("%02d:%02d", seconds / 60, seconds % 60);
}

std::string GetAgeFromBirthday(const std::string& birthday) {
  nbase::LocalTimeFields today = nbase::LocalNow();
  return GetAgeFromBirthdayOn(birthday, today.year, today.month, today.day);
}

std::string GetAgeFromBirthdayOn(const std::string& birthday, int year, int month, int day) {
  if (birthday.size() != kBirthdayLength) return birthday;
  std::vector<std::string> parts;
  SplitString(birthday, "-", parts);
  int birth[3] = {};
  if (parts.size() != 3) return birthday;
  for (int i = 0; i < 3; ++i) {
    if (!ParseNumber(parts[i], &birth[i])) return birthday;
  }
  int age = year - birth[0];
  // Takes off the year not yet completed: for 2000-05-20 on 2024-05-19, 24 becomes 23, since the
  // month is equal and 19 is before 20.
  if (month < birth[1] || (month == birth[1] && day < birth[2])) --age;
  return std::to_string(age < 0 ? 0 : age);
}
