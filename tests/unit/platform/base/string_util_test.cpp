/*
 * Pins down the string helpers at their edges: conversion between UTF-8 and wide text,
 * printf-style formatting, trimming, splitting, replacing, ASCII case and UTF-16 lengths. Wide
 * text is taken to hold one code point per element, as with a 32-bit wchar_t, which is why UTF-16
 * units need functions of their own.
 */
#include <gtest/gtest.h>

#include "platform/base/string_util.h"

namespace {

TEST(StringUtilTest, Utf8RoundTripAndBrokenInput) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a é 中 😀
  std::wstring wide = nbase::UTF8ToWide(text);
  EXPECT_EQ(wide, (std::wstring{L'a', 0xE9, 0x4E2D, static_cast<wchar_t>(0x1F600)}));
  EXPECT_EQ(nbase::WideToUTF8(wide), text);

  // A broken sequence becomes one U+FFFD as a whole, not one per byte: the four bytes F4 90 80 80
  // give a single element.
  struct Case {
    std::string input;
    std::wstring expected;
  } broken[] = {
      {"\xFF" "a", {0xFFFD, L'a'}},                 // not a lead byte
      {"\xE4\xB8" "a", {0xFFFD, L'a'}},             // truncated sequence, resync at "a"
      {"\xC0\x80", {0xFFFD}},                       // overlong NUL
      {"\xED\xA0\x80", {0xFFFD}},                   // encoded surrogate
      {"\xF4\x90\x80\x80", {0xFFFD}},               // above U+10FFFF
      {"\xE4\xB8", {0xFFFD}},                       // cut at the end
  };
  for (const Case& c : broken) EXPECT_EQ(nbase::UTF8ToWide(c.input), c.expected) << c.input;
  // Lone surrogates in wide text become U+FFFD rather than invalid UTF-8.
  EXPECT_EQ(nbase::WideToUTF8(std::wstring{0xD800}), "\xEF\xBF\xBD");
}

TEST(StringUtilTest, PrintfFormatsLongText) {
  EXPECT_EQ(nbase::StringPrintf("%04d-%s", 7, "x"), "0007-x");
  EXPECT_EQ(nbase::StringPrintf(L"%02d:%ls", 5, L"中"), L"05:中");
  // Long enough that a result cut to a small fixed buffer would fail the comparison.
  std::string long_text(5000, 'y');
  EXPECT_EQ(nbase::StringPrintf("%s!", long_text.c_str()), long_text + "!");
  std::wstring long_wide(5000, L'z');
  EXPECT_EQ(nbase::StringPrintf(L"%ls!", long_wide.c_str()), long_wide + L"!");
}

TEST(StringUtilTest, TrimSplitReplaceCase) {
  EXPECT_EQ(nbase::StringTrim(" \t a b \r\n"), "a b");
  EXPECT_EQ(nbase::StringTrimLeft(L"  a "), L"a ");
  EXPECT_EQ(nbase::StringTrimRight(L"  a "), L"  a");
  EXPECT_EQ(nbase::StringTrim("   "), "");

  // Empty pieces are kept, also after a trailing separator, and an empty separator returns the
  // text whole.
  EXPECT_EQ(nbase::StringSplit("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(nbase::StringSplit(L"a::b::", L"::"), (std::vector<std::wstring>{L"a", L"b", L""}));
  EXPECT_EQ(nbase::StringSplit("abc", ""), (std::vector<std::string>{"abc"}));

  std::string text = "aaa";
  // Returns the number of replacements. Inserted text is not searched again, or "a" to "aa" would
  // never end: three matches turn 3 letters into 6.
  EXPECT_EQ(nbase::StringReplaceAll(text, "a", "aa"), 3u);
  EXPECT_EQ(text, "aaaaaa");
  EXPECT_EQ(nbase::StringReplaceAll(text, "", "x"), 0u);

  EXPECT_EQ(nbase::MakeLowerString(L"AbC中"), L"abc中");
  EXPECT_EQ(nbase::MakeUpperString("aBc1"), "ABC1");
  EXPECT_TRUE(nbase::EqualsIgnoreCaseASCII("General", "gENERAL"));
  EXPECT_FALSE(nbase::EqualsIgnoreCaseASCII("General", "Genera"));
}

// The emoji takes two UTF-16 units, so the text counts 1 + 2 + 1 = 4. A limit of 2 would cut the
// pair and leaves just "a"; a limit of 3 fits both, which are two wide elements.
TEST(StringUtilTest, Utf16CountingNeverSplitsACharacter) {
  std::wstring text = {L'a', static_cast<wchar_t>(0x1F600), L'b'};
  EXPECT_EQ(nbase::Utf16Length(text), 4u);
  EXPECT_EQ(nbase::TruncateUtf16(text, 2), L"a");
  EXPECT_EQ(nbase::TruncateUtf16(text, 3), text.substr(0, 2));
  EXPECT_EQ(nbase::TruncateUtf16(text, 100), text);
}

}  // namespace
