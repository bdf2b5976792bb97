/*
 * Turns the raw text of the login edits into a checked LoginInput and turns result codes into the
 * Chinese texts the user sees. Each check trims and converts one field at a time and stops at the
 * first problem, so fields after it stay empty. The functions keep no state and touch no control,
 * and the caller decides how a problem is shown.
 */
#include "login/login_input.h"

#include "login/login_constants.h"
#include "platform/base/string_util.h"

namespace login {
namespace {

// Takes in tab (9), line feed (10) and carriage return (13); codes 30 and 31 stay.
bool IsTrimmed(wchar_t c) { return c == L' ' || c < 30; }

}  // namespace

std::wstring TrimInput(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  // For text of blanks only, `begin` has reached `end`, for example 2 and 2 for two blanks, and
  // the result is empty.
  return text.substr(begin, end - begin);
}

std::string LowerAsciiLetters(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    // 'M' is 77, and 77 - 65 + 97 gives 109, 'm'. Bytes of multi-byte UTF-8 characters are all
    // above 127, so they never match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::wstring KeepPrintableAscii(const std::wstring& text) {
  std::wstring kept;
  kept.reserve(text.size());
  for (wchar_t c : text) {
    if (c >= 32 && c <= 126) kept.push_back(c);
  }
  return kept;
}

LoginInput CheckPasswordInput(const std::wstring& account, const std::wstring& password,
                              const std::wstring& code, bool code_asked) {
  LoginInput input;
  input.account = LowerAsciiLetters(nbase::WideToUTF8(TrimInput(account)));
  if (input.account.empty()) {
    input.problem = InputProblem::kNoAccount;
    return input;
  }
  input.password = nbase::WideToUTF8(TrimInput(password));
  if (input.password.empty()) {
    input.problem = InputProblem::kNoPassword;
    return input;
  }
  // Not trimmed, so a code of blanks alone counts as present. It is filled in even when no code
  // was asked for.
  input.code = nbase::WideToUTF8(code);
  if (code_asked && input.code.empty()) input.problem = InputProblem::kNoSmsCodeBox;
  return input;
}

LoginInput CheckSmsCodeInput(const std::wstring& account, const std::wstring& code) {
  LoginInput input;
  // Trimmed but not lower-cased, unlike the password mode.
  input.account = nbase::WideToUTF8(TrimInput(account));
  if (input.account.empty()) {
    input.problem = InputProblem::kNoAccount;
    return input;
  }
  input.code = nbase::WideToUTF8(code);
  if (input.code.empty()) input.problem = InputProblem::kNoCode;
  return input;
}

std::wstring InputProblemText(InputProblem problem) {
  switch (problem) {
    case InputProblem::kNoAccount: return L"帐号为空";
    case InputProblem::kNoPassword: return L"密码为空";
    case InputProblem::kNoCode: return L"验证码为空";
    case InputProblem::kNone:
    // The missing code of the password mode is told in a message box, so the tip gets no text.
    case InputProblem::kNoSmsCodeBox: break;
  }
  return L"";
}

std::wstring ExitWhyText(int exit_why) {
  switch (exit_why) {
    case kExitWhyKickout: return L"你已被踢出";
    case kExitWhyNetworkLost: return L"网络连接已断开";
    // A login result code is accepted among the exit reasons, with the same text as in
    // LoginResultText.
    case kResElsewhere: return L"你在其他设备上登录过，请重新登录";
    default: return nbase::StringPrintf(L"登录失败，错误码：%d", exit_why);
  }
}

std::wstring LoginResultText(int code) {
  switch (code) {
    case kResWrongPassword: return L"用户名或密码错误，请重新输入";
    case kResLinkFailed: return L"网络出现问题，请确认网络连接";
    case kResElsewhere: return L"你在其他设备上登录过，请重新登录";
    default: return nbase::StringPrintf(L"登录失败，错误码：%d", code);
  }
}

}  // namespace login
