// The login window's rules for what the user typed and the texts it shows, apart from its
// controls.
#pragma once

#include <string>

namespace login {

// The two login modes (panels) of the window.
enum LoginMode {
  kModePassword = 0,  // mobile number and password, with an SMS code when the server asks
  kModeSmsCode = 1,   // mobile number and SMS code
};

// Leading and trailing blanks and characters below code 30 removed.
std::wstring TrimInput(const std::wstring& text);
// A to Z become a to z; every other byte stays.
std::string LowerAsciiLetters(const std::string& text);
// Only the printable ASCII characters (32 to 126), in their order.
std::wstring KeepPrintableAscii(const std::wstring& text);

// What the input check of a login found missing, in the order the checks run.
enum class InputProblem {
  kNone,
  kNoAccount,      // "帐号为空", the account icon flagged
  kNoPassword,     // "密码为空", the password icon flagged
  kNoCode,         // "验证码为空", the code edit focused (SMS-code mode)
  kNoSmsCodeBox,   // the box "短信验证码为空", the code edit focused (password mode)
};

struct LoginInput {
  InputProblem problem = InputProblem::kNone;
  std::string account;   // UTF-8; lower-cased in the password mode
  std::string password;  // trimmed; password mode only
  std::string code;      // as typed
};

// The password mode: `code_asked` when the server asked for an SMS code (its edit shows).
LoginInput CheckPasswordInput(const std::wstring& account, const std::wstring& password,
                              const std::wstring& code, bool code_asked);
LoginInput CheckSmsCodeInput(const std::wstring& account, const std::wstring& code);
// The error tip's text of a problem ("" for kNone and for the box).
std::wstring InputProblemText(InputProblem problem);

// Why the previous run ended ("ExitWhy"), as the next start's error tip says it.
std::wstring ExitWhyText(int exit_why);
// The error tip after a failed IM login.
std::wstring LoginResultText(int code);

}  // namespace login
