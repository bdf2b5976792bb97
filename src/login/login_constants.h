// Vocabulary of the login: states, IM result codes and logout types, the texts the user sees
// and the fixed log lines.
#pragma once

#include <cstdint>

namespace login {

// LoginManager's status.
enum LoginStatus {
  kLoginStatusIdle = 0,
  kLoginStatusLoggingIn = 1,
  kLoginStatusCancelling = 2,
  kLoginStatusLoggedIn = 3,
  kLoginStatusLoggingOut = 4,
};

// Logout types, as the logout road and the SDK's logout take them.
inline constexpr int kLogoutToLogin = 1;   // restart at the login window; undo a cancelled login
inline constexpr int kLogoutKickout = 2;   // another device took the account over
inline constexpr int kLogoutQuit = 3;      // closing the program

// IM result codes the login reacts to.
inline constexpr int kResSuccess = 200;
inline constexpr int kResWrongPassword = 302;
inline constexpr int kResTimeout = 408;
inline constexpr int kResLinkFailed = 415;
inline constexpr int kResElsewhere = 417;
inline constexpr int kResServiceUnavailable = 503;
inline constexpr int kResNoRoute = 10010;
// MultiSpotLoginRes notice type: another client of the account came online.
inline constexpr int kMultispotOnline = 2;
// The login step whose result counts; earlier steps report progress only.
inline constexpr int kLoginStepLoggedIn = 3;
// "ExitWhy" after a kick-out, and the network loss reason the login window knows.
inline constexpr int kExitWhyKickout = 2;
inline constexpr int kExitWhyNetworkLost = 4;

// The IM password every account logs in with, and the version named in the login log line.
inline constexpr char kImPassword[] = "907381";

// A logout the SDK never answers ends the program after this long anyway.
inline constexpr int64_t kLogoutAnswerWaitUs = 5'000'000;

// Prefix of the per-account lock: the account follows.
inline constexpr char kAccountLockPrefix[] = "Netease.IM.PC.Instance.";
// Root attribute of "global_conf.txt" that turns the per-account lock off with "0".
inline constexpr char kCheckSingletonKey[] = "check_singleton";
// "LTIME": local time of the last login with an SMS code.
inline constexpr char kLoginTimeFormat[] = "%d-%02d-%02d %02d:%02d:%02d";

// Subfolders of an account's data folder.
inline constexpr wchar_t kUserImageFolder[] = L"image/";
inline constexpr wchar_t kUserAudioFolder[] = L"audio/";
inline constexpr wchar_t kUserResFolder[] = L"res/";

// Boxes of the IM link.
inline constexpr wchar_t kNetworkErrorText[] = L"本地网络错误，请检查本地网络。";
inline constexpr wchar_t kKickedOutText[] = L"您正在使用另一台设备登录此账号！";
inline constexpr wchar_t kOkButton[] = L"确定";
inline constexpr wchar_t kCancelButton[] = L"取消";

// Log lines of the IM login and logout.
inline constexpr wchar_t kLogLoginBegin[] = L"-----{0} login begin, {1}-----";
inline constexpr wchar_t kLogOnLoginCallback[] = L"OnLoginCallback: {0} - {1}";
inline constexpr wchar_t kLogReloginEnd[] = L"-----relogin end {0}-----";
inline constexpr wchar_t kLogLoginEnd[] = L"-----login end {0}-----";
inline constexpr wchar_t kLogLoginFormClosed[] = L"login form has been closed";
inline constexpr wchar_t kLogLoginCancelEnd[] = L"-----login cancel end-----";
inline constexpr wchar_t kLogLoginCancelBegin[] = L"-----login cancel begin-----";
inline constexpr wchar_t kLogReloginBegin[] = L"-----relogin begin-----";
inline constexpr wchar_t kLogOnReLoginCallback[] = L"OnReLoginCallback: {0} - {1}";
inline constexpr wchar_t kLogOnDisconnect[] = L"OnDisconnectCallback";
inline constexpr wchar_t kLogOnKickout[] = L"OnKickoutCallback: {0} - {1}";
inline constexpr wchar_t kLogOnMultispot[] = L"OnMultispotLoginCallback: {0} - {1}";
inline constexpr wchar_t kLogOnKickOther[] = L"OnKickOtherClientCallback: {0} - {1}";
inline constexpr wchar_t kLogDoLogout[] = L"DoLogout: {0} {1}";
inline constexpr wchar_t kLogLogoutBegin[] = L"-----logout begin {0}-----";
inline constexpr wchar_t kLogOnLogoutCallback[] = L"OnLogoutCallback: {0}";
inline constexpr wchar_t kLogLogoutEnd[] = L"-----logout end-----";
inline constexpr wchar_t kLogLogoutUnanswered[] = L"-----logout unanswered after {0} ms-----";
inline constexpr wchar_t kLogAccountLogout[] = L"-----{0} account logout-----";
inline constexpr wchar_t kLogResultWhileLoggingOut[] = L"login result {0} ignored: logging out";
inline constexpr wchar_t kLogLoginNotStarted[] = L"IM login could not start for {0}";

}  // namespace login
