// Private chat's text helpers: time labels against a fixed zone and a fixed "now" (this week,
// yesterday, a year boundary, times the calendar cannot hold), the notice test, the empty-input
// test and the session of a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "im/richtext/message_text.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/string_table.h"
#include "scoped_env.h"
#include "source_dir.h"

namespace {

// The string table of the program's theme, and a zone without summer time (UTC+8).
class MessageTimeTest : public ::testing::Test {
 protected:
  // Loaded once for the suite, because the table sits behind a singleton (GetInstance) that
  // outlives each test's own fixture object.
  static void SetUpTestSuite() {
    ASSERT_TRUE(ui::MutiLanSupport::GetInstance()->LoadStringTable(
        nbase::UTF8ToWide(talvo_test::ThemeDir() + "/lang/zh_CN/gdstrings.ini")));
  }
  // zone_ is a member, so it is constructed before SetUp runs and tzset already sees the new TZ.
  // The explicit call matters because localtime_r is not required to read TZ again by itself.
  void SetUp() override { tzset(); }

  // A local time of the fixed zone.
  static std::time_t Local(int year, int month, int day, int hour, int minute) {
    // std::tm counts years from 1900 and months from 0, so Local(2026, 12, 10, 15, 0) fills in 126
    // and 11. Seconds stay 0 from the braces.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative tm_isdst lets mktime work out whether summer time applies; the fixed zone has
    // none.
    tm.tm_isdst = -1;
    // mktime reads the fields as local time, so the result depends on TZ: 15:00 here is 07:00 UTC.
    return std::mktime(&tm);
  }
  // The largest millisecond value that still belongs to second t, so cutting back to seconds must
  // give t again: 5 becomes 5999, and 5999 / 1000 is 5.
  static int64_t Ms(std::time_t t) { return static_cast<int64_t>(t) * 1000 + 999; }

  // The sign of a POSIX TZ offset is what must be added to local time to get UTC, so "-8" lies
  // eight hours east of Greenwich.
  ScopedEnv zone_{"TZ", "CST-8"};
};

// One instant, in seconds since the epoch, with both of its expected labels: long_form for a false
// second argument of FormatMessageTime, short_form for true.
struct TimeCase {
  const char* what;
  std::time_t message;
  const wchar_t* long_form;
  const wchar_t* short_form;
};

// Checks both forms of every case against the same `now`. It is passed in, not read from the
// clock, so the results don't change with the day the tests run.
void ExpectLabels(const std::vector<TimeCase>& cases, std::time_t now) {
  for (const TimeCase& c : cases) {
    EXPECT_EQ(nim_comp::FormatMessageTime(c.message * 1000 + 999, false, now), c.long_form) << c.what;
    EXPECT_EQ(nim_comp::FormatMessageTime(c.message * 1000 + 999, true, now), c.short_form) << c.what;
  }
}

// The rules by precedence: today, yesterday, a weekday back to this week's Monday, then a date,
// with the year added when it differs. Wednesday the 9th is in this week but reads as yesterday.
// Sunday the 6th is just four days back but falls before Monday the 7th, so it gets a date. Future
// times get a date too, even Friday the 11th, which lies in the same week.
TEST_F(MessageTimeTest, LabelsOnAThursday) {
  const std::time_t now = Local(2026, 12, 10, 15, 0);  // Thursday
  ExpectLabels({
      {"today", Local(2026, 12, 10, 9, 5), L"今天 09:05", L"09:05"},
      {"today's first minute", Local(2026, 12, 10, 0, 0), L"今天 00:00", L"00:00"},
      {"yesterday", Local(2026, 12, 9, 23, 59), L"昨天 23:59", L"昨天"},
      {"Monday of this week", Local(2026, 12, 7, 10, 0), L"星期一 10:00", L"星期一"},
      {"Tuesday of this week", Local(2026, 12, 8, 0, 1), L"星期二 00:01", L"星期二"},
      {"Sunday of last week", Local(2026, 12, 6, 20, 0), L"12-06 20:00", L"12-06"},
      {"Thursday of last week", Local(2026, 12, 3, 8, 7), L"12-03 08:07", L"12-03"},
      {"this year", Local(2026, 1, 2, 3, 4), L"01-02 03:04", L"01-02"},
      {"an earlier year", Local(2025, 12, 31, 23, 59), L"2025-12-31 23:59", L"2025-12-31"},
      {"tomorrow (a clock ahead)", Local(2026, 12, 11, 8, 0), L"12-11 08:00", L"12-11"},
      {"next Monday", Local(2026, 12, 14, 8, 0), L"12-14 08:00", L"12-14"},
  }, now);
}

// On a Monday no earlier day belongs to the current week, so Saturday, two days back, is a date.
// Sunday is in last week as well, but the yesterday rule does not ask about the week.
TEST_F(MessageTimeTest, OnAMondayLastWeekendIsADateAndSundayIsYesterday) {
  const std::time_t now = Local(2026, 12, 14, 10, 0);  // Monday
  ExpectLabels({
      {"Saturday", Local(2026, 12, 12, 18, 30), L"12-12 18:30", L"12-12"},
      {"Sunday", Local(2026, 12, 13, 18, 30), L"昨天 18:30", L"昨天"},
  }, now);
}

// The week of Friday 1 January 2027 starts on Monday 28 December 2026, so the weekday rule wins
// over the change of year, and the 27th falls out of it and shows its year. Days are calendar
// days, not spans of 24 hours: 23:50 is 40 minutes before `now` and still yesterday.
TEST_F(MessageTimeTest, AcrossTheYearBoundary) {
  const std::time_t now = Local(2027, 1, 1, 0, 30);  // Friday
  ExpectLabels({
      {"New Year's Eve", Local(2026, 12, 31, 23, 50), L"昨天 23:50", L"昨天"},
      {"Monday of the week, last year", Local(2026, 12, 28, 10, 0), L"星期一 10:00", L"星期一"},
      {"Sunday before, last year", Local(2026, 12, 27, 10, 0), L"2026-12-27 10:00", L"2026-12-27"},
      {"New Year's Day", Local(2027, 1, 1, 0, 5), L"今天 00:05", L"00:05"},
  }, now);
}

TEST_F(MessageTimeTest, NoTimeOrOneTheCalendarCannotHoldGivesNoLabel) {
  const std::time_t now = Local(2026, 12, 10, 15, 0);
  // Minus 86'400'000 is exactly one day before the epoch, a date the calendar could hold, so it
  // shows that negative times get no label whatever their size. The int64 maximum is some 292
  // million years ahead.
  for (int64_t ms : {int64_t{0}, int64_t{-1}, int64_t{-86'400'000}, std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max()}) {
    EXPECT_EQ(nim_comp::FormatMessageTime(ms, false, now), L"") << ms;
    EXPECT_EQ(nim_comp::FormatMessageTime(ms, true, now), L"") << ms;
  }
  // The current time itself out of range.
  EXPECT_EQ(nim_comp::FormatMessageTime(Ms(now), false, std::numeric_limits<std::time_t>::max()), L"");
  // The labels' calendar ends with the year 9999.
  EXPECT_EQ(nim_comp::FormatMessageTime(Ms(Local(9999, 12, 31, 23, 59)), false, now), L"9999-12-31 23:59");
  // One minute after 23:59 on the last day is midnight of year 10000 in the fixed zone, the first
  // minute without a label.
  EXPECT_EQ(nim_comp::FormatMessageTime(Ms(Local(9999, 12, 31, 23, 59)) + 60'000, false, now), L"");
  // The first millisecond after the epoch is a date like any other.
  EXPECT_EQ(nim_comp::FormatMessageTime(1, false, now), L"1970-01-01 08:00");
}

// The index runs from 1 for Monday to 7 for Sunday, unlike tm_wday, where Sunday is 0. Indexes
// outside that range give an empty text.
TEST_F(MessageTimeTest, WeekdayTextsByIndex) {
  EXPECT_EQ(nim_comp::WeekdayText(0), L"");
  EXPECT_EQ(nim_comp::WeekdayText(1), L"星期一");
  EXPECT_EQ(nim_comp::WeekdayText(7), L"星期日");
  EXPECT_EQ(nim_comp::WeekdayText(8), L"");
  EXPECT_EQ(nim_comp::WeekdayText(-1), L"");
}

// For a custom message the attachment decides: its root must be an object whose "type" is 4, as a
// number or as the string "4". An array, cut-off JSON, an empty attachment or 200 unclosed
// brackets give false. A text message with the same attachment is no notice, so the message type
// is asked first.
TEST(MessageKindsTest, NoticesAreNotificationsTipsAndCustomMessagesOfTypeFour) {
  struct Case {
    nim::NIMMessageType type;
    std::string attach;
    bool notice;
  } cases[] = {
      {nim::kNIMMessageTypeNotification, "", true},
      {nim::kNIMMessageTypeTips, "", true},
      {nim::kNIMMessageTypeText, R"({"type":4})", false},
      {nim::kNIMMessageTypeCustom, R"({"type":4,"data":{}})", true},
      {nim::kNIMMessageTypeCustom, R"({"type":"4"})", true},
      {nim::kNIMMessageTypeCustom, R"({"type":3})", false},
      {nim::kNIMMessageTypeCustom, R"([4])", false},
      {nim::kNIMMessageTypeCustom, R"({"type":4)", false},
      {nim::kNIMMessageTypeCustom, "", false},
      {nim::kNIMMessageTypeCustom, std::string(200, '['), false},
  };
  for (const Case& c : cases) {
    nim::IMMessage msg;
    msg.type_ = c.type;
    msg.attach_ = c.attach;
    EXPECT_EQ(nim_comp::IsNoticeMessage(msg), c.notice) << c.type << " " << c.attach;
  }
}

// Whitespace goes from the middle too, not just the ends, so the result is fit for asking whether
// anything was typed but not for sending: "a b" would become "ab".
TEST(MessageKindsTest, StripWhitespaceLeavesNothingOfBlankInput) {
  EXPECT_EQ(nim_comp::StripWhitespace(L" \r\n\t\v\f \r\r\n\n "), L"");
  EXPECT_EQ(nim_comp::StripWhitespace(L" a\r\nb\tc 你 好 "), L"abc你好");
  EXPECT_EQ(nim_comp::StripWhitespace(L""), L"");
}

TEST(MessageKindsTest, ParseJsonTextAnswersWhetherItIsJson) {
  Json::Value value;
  EXPECT_TRUE(nim_comp::ParseJsonText(R"({"a":[1,2]})", value));
  EXPECT_EQ(value["a"][1].asInt(), 2);
  EXPECT_FALSE(nim_comp::ParseJsonText("not json", value));
  EXPECT_FALSE(nim_comp::ParseJsonText("", value));
  // JsonCpp's reader throws when nesting passes its limit, so this line also checks that such
  // input ends in false and not in an exception reaching the caller.
  EXPECT_FALSE(nim_comp::ParseJsonText(std::string(100'000, '['), value));
}

}  // namespace
