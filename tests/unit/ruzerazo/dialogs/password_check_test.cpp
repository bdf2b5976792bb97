// The room password window's rules: what is trimmed, what matches, when it may be tried.
#include "ruzerazo/dialogs/password_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordCheckTest, BlanksAndControlBytesAtTheEndsDoNotCountTheRestMustMatchExactly) {
  struct Case {
    std::string typed;
    std::string expected;
    bool matches;
  };
  const Case cases[] = {
      {"8888", "8888", true},
      {" 8888 ", "8888", true},
      {"\t8888\r\n", "8888", true},
      {"\x1d"
       "8888",
       "8888", true},
      {"88 88", "8888", false},
      {"8889", "8888", false},
      {"888", "8888", false},
      {"", "", true},
      {"8888", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PasswordMatches(c.typed, c.expected), c.matches) << c.typed;
  EXPECT_EQ(TrimTypedPassword("  12 34  "), "12 34");
  // A byte of 30 or above is kept.
  EXPECT_EQ(TrimTypedPassword("\x1e"
                              "1"),
            "\x1e"
            "1");
}

TEST(PasswordCheckTest, FourUnitsMayBeTriedThreeMayNot) {
  EXPECT_FALSE(PasswordLongEnough(0));
  EXPECT_FALSE(PasswordLongEnough(3));
  EXPECT_TRUE(PasswordLongEnough(4));
}

}  // namespace
