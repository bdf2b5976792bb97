/*
 * Checks the text, time and OS version helpers, mostly through tables of inputs and expected
 * results. Malformed text must give a defined result, such as zero, an empty list or the text
 * itself. Values that differ between runs or machines, such as UUIDs, time stamps and the kernel
 * version, are checked by shape, by range or against a second call.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <climits>
#include <regex>

#include "app/os_version.h"
#include "app/text_util.h"
#include "app/time_text.h"
#include "platform/base/time_util.h"
#include "scoped_env.h"

namespace {

TEST(TextUtilTest, SplitStringDropsEmptyPieces) {
  struct Case {
    std::string text, delimiter;
    std::vector<std::string> pieces;
  } cases[] = {
      {"--a", "-", {"a"}},         {"a-b--c-", "-", {"a", "b", "c"}},
      {"2000-12-31", "-", {"2000", "12", "31"}},
      {"", "-", {}},               {"abc", "", {}},
      {"a::b", "::", {"a", "b"}},
  };
  for (const Case& c : cases) {
    // The old element proves that SplitString replaces the contents of out instead of appending,
    // even when the result is empty.
    std::vector<std::string> out{"stale"};
    SplitString(c.text, c.delimiter, out);
    EXPECT_EQ(out, c.pieces) << c.text;
  }
}

TEST(TextUtilTest, LeadingIntegerLikeAtoi) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42}, {" +7x", 7}, {"-0", 0}, {"", 0}, {"abc", 0}, {"- 1", 0},
               {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  // Out-of-range text saturates: 99999999999 gives INT_MAX. A sign must touch its digits, so "- 1"
  // gives 0.
  for (const Case& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text;
}

TEST(TextUtilTest, TruncateToWidthCountsDisplayCells) {
  struct Case {
    std::wstring text;
    int width;
    std::wstring expected;
  } cases[] = {
      {L"abc", 6, L"abc"},
      {L"ab中文", 4, L"ab中"},
      {L"中文中文", 5, L"中文"},
      {L"ｱｲｳｴｵｶ", 4, L"ｱｲｳｴ"},  // half-width forms take one cell
      {L"abcdef", 3, L"abc"},
      {std::wstring(L"a") + static_cast<wchar_t>(0x1F600) + L"bcd", 4, L"a"},
      {L"abc", 0, L""},
  };
  // A wide character that would cross the limit is dropped whole: in five cells, two Chinese
  // characters use four and a third would need six.
  for (const Case& c : cases) EXPECT_EQ(TruncateToWidth(c.text, c.width), c.expected) << c.width;
}

TEST(TextUtilTest, EncodingsDigestsAndUrls) {
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(GetMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(std::regex_match(GetUuid(), std::regex("[0-9a-f-]{36}")));
  EXPECT_NE(GetUuid(), GetUuid());
  EXPECT_EQ(Utf8ToAnsi("中文"), "中文");
  EXPECT_EQ(ThumbUrl64("http://h/a.png"), "http://h/a.png?imageView2/0/w/64/h/64");
  EXPECT_EQ(ThumbUrl48("u"), "u?imageView2/0/w/48/h/48");
  EXPECT_EQ(ThumbUrl40("u"), "u?imageView2/0/w/40/h/40");
  EXPECT_EQ(ThumbUrl340x260("u"), "u?imageView2/0/w/340/h/260");
  EXPECT_EQ(ThumbUrl16("u"), "u?imageView2/0/w/16/h/16");
}

TEST(TextUtilTest, SpecialAccountsMatchExactly) {
  for (std::string_view id : kSpecialAccounts) {
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(IsSpecialAccount(std::string(id)));
  }
  // The first account must contain a lower-case letter, or upper-casing would change nothing and
  // the next check would fail.
  std::string upper(kSpecialAccounts[0]);
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_FALSE(IsSpecialAccount(upper));
  EXPECT_FALSE(IsSpecialAccount(""));
  EXPECT_FALSE(IsSpecialAccount(std::string(kSpecialAccounts[0]) + " "));
}

TEST(TimeTextTest, AgeIsTheTrueAge) {
  struct Case {
    std::string birthday;
    int year, month, day;
    std::string age;
  } cases[] = {
      {"2000-12-31", 2026, 1, 1, "25"},  // birthday not yet come this year
      {"2000-12-31", 2026, 12, 31, "26"},
      {"2000-06-02", 2026, 6, 1, "25"},
      {"2000-06-01", 2026, 6, 1, "26"},
      {"2026-03-01", 2026, 6, 1, "0"},   // born this year
      {"2030-01-01", 2026, 6, 1, "0"},   // in the future
      {"abc", 2026, 6, 1, "abc"},
      {"2000--1231", 2026, 6, 1, "2000--1231"},
      {"20a0-01-01", 2026, 6, 1, "20a0-01-01"},
      {"2000-1-1", 2026, 6, 1, "2000-1-1"},
  };
  for (const Case& c : cases) {
    // The year difference drops by one before the birthday: 2000-12-31 on 2026-01-01 gives 26 - 1
    // = 25. Text not shaped like YYYY-MM-DD comes back unchanged.
    EXPECT_EQ(GetAgeFromBirthdayOn(c.birthday, c.year, c.month, c.day), c.age) << c.birthday;
  }
  EXPECT_EQ(GetAgeFromBirthday("1990-01-01").empty(), false);
}

TEST(TimeTextTest, TimeTexts) {
  {
    ScopedEnv utc("TZ", "UTC");
    // The C library takes up a changed TZ only through tzset. In UTC, 1796911389 is 20797 whole
    // days plus 50589 seconds, which is 14:03:09.
    tzset();
    EXPECT_EQ(FormatUnixTime(1796911389), L"2026-12-10 14:03:09");
    EXPECT_EQ(FormatUnixTime(0), L"1970-01-01 00:00:00");
  }
  // Called after the scope has ended, so that later tests do not keep the UTC setting.
  tzset();

  // Minutes are not carried into hours, so 3600 seconds reads 60:00, and negative input is clamped
  // to zero.
  EXPECT_EQ(FormatMinSec(75), "01:15");
  EXPECT_EQ(FormatMinSec(0), "00:00");
  EXPECT_EQ(FormatMinSec(3600), "60:00");
  EXPECT_EQ(FormatMinSec(-5), "00:00");

  std::string stamp = GetTimeStampString();
  ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9]{14}")));
  // The stamp counts milliseconds from the file time epoch, hence the offset. Fourteen-digit
  // integers fit a double exactly, and five seconds of slack covers the time between the two clock
  // reads.
  EXPECT_NEAR(static_cast<double>(std::stoll(stamp)),
              static_cast<double>(nbase::NowMilliseconds() + nbase::kFileTimeEpochOffsetMs), 5000.0);
}

TEST(OSVersionTest, KernelReleaseAndText) {
  // The version is packed as major * 100 + minor: 6.1 gives 601 and 5.15 gives 515.
  EXPECT_EQ(ParseKernelRelease("6.1.0-13-amd64"), 601);
  EXPECT_EQ(ParseKernelRelease("5.15.90.1-microsoft-standard-WSL2"), 515);
  EXPECT_EQ(ParseKernelRelease("garbage"), -1);
  EXPECT_EQ(FormatOSVersion(601), "Linux 6.1");
  EXPECT_EQ(FormatOSVersion(-1), "[-1]");
  EXPECT_GT(GetOSVersion(), 0);
  EXPECT_EQ(GetOSVersion(), GetOSVersion());
  EXPECT_EQ(GetOSVersionString(), FormatOSVersion(GetOSVersion()));
}

}  // namespace
