// The login window's input rules and texts, as tables.
#include "login/login_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace login {
namespace {

// The rule is not one cut-off: the blank (32) and codes below 30 go, but 30 and 31 between them
// stay. Trimming ends at the first character that stays, so "1 3 8" comes back whole and an input
// of blanks alone comes back empty.
TEST(LoginInputTest, TrimRemovesBlanksAndControlCharactersBelow30AtBothEnds) {
  struct Case {
    std::wstring in, out;
  };
  // Literals with a hex escape before a digit are split in two, because the escape takes every hex
  // digit after it: \x1F138 would be read as one character code.
  const std::vector<Case> cases = {
      {L"  138 ", L"138"},
      {L"\t\r\n138\x01", L"138"},
      {L"1 3 8", L"1 3 8"},        // inner blanks stay
      {L"\x1E\x1F" L"138", L"\x1E\x1F" L"138"},  // codes 30 and 31 are not below 30
      {L"   ", L""},
      {L"", L""},
      {L"\x3000" L"138", L"\x3000" L"138"},  // only the ASCII blank counts
  };
  for (const Case& c : cases) EXPECT_EQ(TrimInput(c.in), c.out) << testing::PrintToString(c.in);
}

// The input is UTF-8 bytes, and those outside A to Z, such as C3 84, must pass unchanged or a
// multi-byte character would be broken.
TEST(LoginInputTest, LowerCasesOnlyAToZ) {
  EXPECT_EQ(LowerAsciiLetters("AbC-Z_09"), "abc-z_09");
  EXPECT_EQ(LowerAsciiLetters("\xC3\x84" "X"), "\xC3\x84" "x");  // "ÄX": only X changes
}

// The kept range is 0x20 to 0x7E, both ends included: the blank and the tilde stay, while tab and
// 0x7F are dropped wherever they stand. A password with nothing in that range comes back empty.
TEST(LoginInputTest, PasswordKeepsPrintableAsciiInOrder) {
  EXPECT_EQ(KeepPrintableAscii(L"ab密码12"), L"ab12");
  EXPECT_EQ(KeepPrintableAscii(L" ~!"), L" ~!");
  EXPECT_EQ(KeepPrintableAscii(L"a\tb\x7F" L"c"), L"abc");
  EXPECT_EQ(KeepPrintableAscii(L"中文"), L"");
}

// The three sent fields count only in rows whose problem is kNone.
struct PasswordCase {
  const char* what;
  std::wstring account, password, code;
  bool code_asked;
  InputProblem problem;
  std::string account_sent, password_sent, code_sent;
};

// Account and password are trimmed before the check for empty, so blanks alone are reported as
// missing. The first problem found wins: with all three empty and a code asked, the answer is
// kNoAccount. The code is not trimmed, so " 12" is sent with its blank.
TEST(LoginInputTest, PasswordModeChecksAccountThenPasswordThenAskedCode) {
  const std::vector<PasswordCase> cases = {
      {"valid", L"13800000001", L"talvo123", L"", false, InputProblem::kNone, "13800000001",
       "talvo123", ""},
      {"account lower-cased and trimmed", L" AbC ", L" pw ", L"", false, InputProblem::kNone,
       "abc", "pw", ""},
      {"no account", L"", L"pw", L"", false, InputProblem::kNoAccount, "", "", ""},
      {"blank account", L"  \t", L"pw", L"", false, InputProblem::kNoAccount, "", "", ""},
      {"no password", L"138", L"", L"", false, InputProblem::kNoPassword, "138", "", ""},
      {"blank password counts as none", L"138", L"    ", L"", false, InputProblem::kNoPassword,
       "138", "", ""},
      {"account checked first", L"", L"", L"", true, InputProblem::kNoAccount, "", "", ""},
      {"code asked, none typed", L"138", L"pw", L"", true, InputProblem::kNoSmsCodeBox, "138",
       "pw", ""},
      {"code asked and typed as is", L"138", L"pw", L" 12", true, InputProblem::kNone, "138",
       "pw", " 12"},
      {"code not asked: ignored when empty", L"138", L"pw", L"", false, InputProblem::kNone,
       "138", "pw", ""},
  };
  for (const PasswordCase& c : cases) {
    const LoginInput input = CheckPasswordInput(c.account, c.password, c.code, c.code_asked);
    EXPECT_EQ(input.problem, c.problem) << c.what;
    // After a problem the other fields are not compared, so the "138" in the "no password" row is
    // not checked.
    if (c.problem == InputProblem::kNone) {
      EXPECT_EQ(input.account, c.account_sent) << c.what;
      EXPECT_EQ(input.password, c.password_sent) << c.what;
      EXPECT_EQ(input.code, c.code_sent) << c.what;
    }
  }
}

// Unlike password mode, the account is trimmed but not lower-cased: " AbC " gives "AbC" here and
// "abc" there. A missing code is kNoCode here, not kNoSmsCodeBox.
TEST(LoginInputTest, SmsModeChecksAccountThenCodeAndKeepsTheAccountsCase) {
  struct Case {
    const char* what;
    std::wstring account, code;
    InputProblem problem;
    std::string account_sent;
  };
  const std::vector<Case> cases = {
      {"valid", L"13800000002", L"1234", InputProblem::kNone, "13800000002"},
      {"trimmed, case kept", L" AbC ", L"1234", InputProblem::kNone, "AbC"},
      {"no account", L" ", L"1234", InputProblem::kNoAccount, ""},
      {"no code", L"138", L"", InputProblem::kNoCode, "138"},
      {"a blank code is a code", L"138", L" ", InputProblem::kNone, "138"},
  };
  for (const Case& c : cases) {
    const LoginInput input = CheckSmsCodeInput(c.account, c.code);
    EXPECT_EQ(input.problem, c.problem) << c.what;
    if (c.problem == InputProblem::kNone) EXPECT_EQ(input.account, c.account_sent) << c.what;
  }
}

// An empty text does not mean the input passed, since kNoSmsCodeBox has none either; callers have
// to look at the problem itself.
TEST(LoginInputTest, ProblemTexts) {
  EXPECT_EQ(InputProblemText(InputProblem::kNoAccount), L"帐号为空");
  EXPECT_EQ(InputProblemText(InputProblem::kNoPassword), L"密码为空");
  EXPECT_EQ(InputProblemText(InputProblem::kNoCode), L"验证码为空");
  EXPECT_EQ(InputProblemText(InputProblem::kNoSmsCodeBox), L"");  // a box, not the tip
  EXPECT_EQ(InputProblemText(InputProblem::kNone), L"");
}

// Only some codes have a text of their own; others, zero and negative ones included, are put in
// decimal into the general failure text.
TEST(LoginInputTest, ExitWhyTexts) {
  const std::vector<std::pair<int, std::wstring>> cases = {
      {2, L"你已被踢出"},
      {4, L"网络连接已断开"},
      {417, L"你在其他设备上登录过，请重新登录"},
      {302, L"登录失败，错误码：302"},
      {0, L"登录失败，错误码：0"},
      {-5, L"登录失败，错误码：-5"},
  };
  for (const auto& [why, text] : cases) EXPECT_EQ(ExitWhyText(why), text) << why;
}

// This table is separate from the one for exits: 302 has its own text here but the general one
// there, and 2 the other way round. 417 reads the same in both.
TEST(LoginInputTest, LoginResultTexts) {
  const std::vector<std::pair<int, std::wstring>> cases = {
      {302, L"用户名或密码错误，请重新输入"},
      {415, L"网络出现问题，请确认网络连接"},
      {417, L"你在其他设备上登录过，请重新登录"},
      {408, L"登录失败，错误码：408"},
      {10010, L"登录失败，错误码：10010"},
      {2, L"登录失败，错误码：2"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(LoginResultText(code), text) << code;
}

}  // namespace
}  // namespace login
