/*
 * Carries an account from login through relogin to logout, with LoginManager's status deciding
 * which way a result or a request goes. DoLogin prepares the account's folders and log before it
 * calls the SDK; OnLoginCallback drops mere progress and posts the rest to UIOnLoginCallback,
 * where relogin notices arrive too. From there the road leads to the main window, to an error or
 * to a logout. DoLogout reads the old status to choose between an SDK logout and a direct end, and
 * UIOnLogout either gives a cancelled login back to its window or quits.
 */
#include "login/login_callback.h"

#include <cstdint>

#include "api/api_hosts.h"
#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/cef/cef_manager.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/run_time_args.h"
#include "app/threads.h"
#include "im/audio_manager.h"
#include "im/force_push_manager.h"
#include "im/im_account.h"
#include "im/session_list_manager.h"
#include "im/team_service.h"
#include "login/im_client.h"
#include "login/link_form.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "login/login_ui_callbacks.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "ui/http/http_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

using namespace login;

namespace {

// The logout the road waits for: its number while unanswered, 0 otherwise. A late answer of
// an earlier logout, or one after the wait gave up, is dropped.
uint64_t g_logout_count = 0;
// Zero is free to mean "no wait" because DoImLogout increments the count before using it, so the
// first logout is number 1.
uint64_t g_awaited_logout = 0;

LoginManager* Manager() { return LoginManager::GetInstance(); }

// The link is only down for these; the SDK keeps (or may be asked to keep) trying.
bool IsLinkLoss(int code) {
  return code == kResTimeout || code == kResLinkFailed || code == kResServiceUnavailable ||
         code == kResNoRoute;
}

// "Account" of a restart: the mobile number the user logged in with.
void SetRestartArgs(const std::wstring& exit_why) {
  RunTimeArgs()[app_names::kArgRestart] = L"true";
  RunTimeArgs()[app_names::kArgAccount] = nbase::UTF8ToWide(Manager()->GetLoginMobile());
  // LoginForm::InitWindow parses this text as a number to choose its message, so callers pass
  // digits; after a kick-out it is "2".
  RunTimeArgs()[app_names::kArgExitWhy] = exit_why;
}

void ShowOkBox(const std::wstring& text, MsgboxCallback on_closed) {
  ShowMsgBox(0, text, app_names::kPromptTitle, kOkButton, L"", std::move(on_closed));
}

}  // namespace

std::wstring UserDataDir() { return GetUserAppDataDir(Manager()->GetAccount()); }

void CreateUserDirs() {
  const std::wstring dir = UserDataDir();
  // Going on with an empty path would create "image/" and the other folders relative to the
  // current directory.
  if (dir.empty()) return;
  for (const wchar_t* sub : {kUserImageFolder, kUserAudioFolder, kUserResFolder}) {
    nbase::CreateDirectories(dir + sub);
  }
}

namespace LoginCallback {

void DoLogin(const std::string& account, const std::string& password) {
  LoginManager* manager = Manager();
  manager->SetLoginStatus(kLoginStatusLoggingIn);
  // The account has to be set before the calls below: UserDataDir reads it from the manager, so
  // the folders and settings would otherwise belong to the account set before.
  manager->SetAccount(account);
  manager->SetPassword(password);
  const std::string im_account = manager->GetAccount();
  CreateUserDirs();
  InitAppLog(im_account, manager->GetSdkLogLevel());
  SetUserConfigDir(UserDataDir());
  // From here on the download cache keeps its files in this account's folder.
  nim_comp::HttpService::GetInstance()->SetAccountSource(
      [] { return LoginManager::GetInstance()->GetAccount(); });
  // The IM services (their database, the own-message test) see the same account.
  nim_comp::SetImAccountSource([] { return LoginManager::GetInstance()->GetAccount(); });
  QLOG_APP(kLogLoginBegin) << MaskAccount(im_account) << app_names::kAppVersion;
  if (!ImClient().login(GetImAppKey(), im_account, password, &OnLoginCallback)) {
    // No result will come: fail the login, so the window does not wait for ever.
    QLOG_ERR(kLogLoginNotStarted) << MaskAccount(im_account);
    // This made-up result carries code 10010 at the final step and goes to UIOnLoginCallback. It
    // is posted rather than called, so DoLogin has returned before the window hears of the
    // failure, as with an answer from the SDK.
    nim::LoginRes res;
    res.res_code_ = kResNoRoute;
    res.login_step_ = kLoginStepLoggedIn;
    PostTask(kThreadUI, [res] { UIOnLoginCallback(res); });
  }
}

void OnLoginCallback(const nim::LoginRes& res) {
  QLOG_APP(kLogOnLoginCallback) << res.login_step_ << res.res_code_;
  // Success below step 3 is only progress. A failure passes at whichever step it happens: code 408
  // at step 1 goes on, code 200 at step 1 does not.
  if (res.res_code_ == kResSuccess && res.login_step_ < kLoginStepLoggedIn) return;
  PostTask(kThreadUI, [res] { UIOnLoginCallback(res); });
  // Queued behind the login result, so the session list learns of the other devices after that
  // result.
  if (res.res_code_ == kResSuccess && !res.other_clients_.empty()) {
    PostTask(kThreadUI, [clients = res.other_clients_] { UIOnMultispotChange(true, clients); });
  }
}

void UIOnLoginCallback(const nim::LoginRes& res) {
  LoginManager* manager = Manager();
  const int code = res.res_code_;
  // The program is on its way out: a late result must neither open windows nor restart it.
  if (manager->GetLoginStatus() == kLoginStatusLoggingOut) {
    QLOG_APP(kLogResultWhileLoggingOut) << code;
    return;
  }
  if (res.relogin_) {
    QLOG_APP(kLogReloginEnd) << code;
    if (code == kResSuccess) {
      manager->SetLoginStatus(kLoginStatusLoggedIn);
      manager->SetLinkActive(true);
    } else if (IsLinkLoss(code)) {
      // Idle makes a later DoLogout quit without asking the SDK for a logout; ReLogin sets the
      // status back to logging in.
      manager->SetLoginStatus(kLoginStatusIdle);
      manager->SetLinkActive(false);
      nim_comp::LinkForm::ShowLinkForm(code, res.retrying_);
    } else {
      // A code outside the four link losses, such as 302, ends the session: closing the box
      // restarts the program at the login window with that code as the reason.
      ShowOkBox(kNetworkErrorText, [code](MsgBoxRet) { RestartToLogin(code); });
    }
    return;
  }

  QLOG_APP(kLogLoginEnd) << code;
  LoginUiCallbacks* ui = LoginUiCallbacks::GetInstance();
  if (!ui->IsComplete()) {
    QLOG_APP(kLogLoginFormClosed);
    // DoLogout picks its path by this status, so it is set from the result first: a successful
    // login is logged out through the SDK, a failed one goes straight to UIOnLogout.
    manager->SetLoginStatus(code == kResSuccess ? kLoginStatusLoggedIn : kLoginStatusIdle);
    DoLogout(false, kLogoutQuit);
    return;
  }
  if (manager->GetLoginStatus() == kLoginStatusCancelling) {
    QLOG_APP(kLogLoginCancelEnd);
    // DoImLogout is called directly because DoLogout would change the status to logging out and
    // destroy the windows. With the status still cancelling, UIOnLogout returns to the login
    // window instead of quitting.
    if (code == kResSuccess) {
      DoImLogout(kLogoutToLogin);
    } else {
      UIOnLogout();
    }
    return;
  }
  manager->SetLoginStatus(code == kResSuccess ? kLoginStatusLoggedIn : kLoginStatusIdle);
  if (code != kResSuccess) {
    ui->on_login_result(code);
    return;
  }
  // The login window is hidden while the services start and destroyed last. Its callbacks are
  // bound to the form, so the main window has to be shown while the form still exists.
  ui->on_hide_window();
  StartLoginServices();
  ui->on_login_result(code);
  ui->on_show_main_window();
  ui->on_destroy_window();
}

void StartLoginServices() {
  nim_comp::AudioManager::GetInstance()->InitAudio(UserDataDir());
  Manager()->CreateSingletonMutex();
  nim_comp::TeamService::GetInstance()->QueryAllTeamInfo();
  nim_comp::ForcePushManager::GetInstance()->Load();
  PostDelayedTask(kThreadGlobalMisc, TrimAppLogTask, kAppLogFirstTrimDelayUs);
}

void CancelLogin() {
  // The SDK's login keeps running; UIOnLoginCallback finds this mark when the result comes and
  // undoes a success with a logout.
  Manager()->SetLoginStatus(kLoginStatusCancelling);
  QLOG_APP(kLogLoginCancelBegin);
}

void ReLogin() {
  Manager()->SetLoginStatus(kLoginStatusLoggingIn);
  QLOG_APP(kLogReloginBegin);
  ImClient().relogin();
}

void RestartToLogin(int code) {
  // Idle lets DoLogout skip the SDK logout. The restart arguments are set before it, since it may
  // reach the quit without returning here first.
  Manager()->SetLoginStatus(kLoginStatusIdle);
  SetRestartArgs(std::to_wstring(code));
  DoLogout(false, kLogoutToLogin);
}

void DoLogout(bool over, int type) {
  QLOG_APP(kLogDoLogout) << over << type;
  LoginManager* manager = Manager();
  // Read before the change below, because the branches depend on the state the logout started
  // from.
  const int status = manager->GetLoginStatus();
  if (status == kLoginStatusLoggingOut) return;
  manager->SetLoginStatus(kLoginStatusLoggingOut);
  nim_comp::WindowsManager::GetInstance()->DestroyAllWindows();
  if (status == kLoginStatusIdle) {
    UIOnLogout();
  } else if (!over) {
    DoImLogout(type);
  } else {
    // RestartToLogin sets its own arguments before it calls, so only a kick-out needs them here.
    if (type == kLogoutKickout) SetRestartArgs(std::to_wstring(kExitWhyKickout));
    UIOnLogout();
  }
}

// Whichever comes first, answer or timer, zeroes g_awaited_logout and goes on to UIOnLogout; the
// other finds a different number and returns. If logout 1 is answered after 3 s, the timer at 5 s
// compares 0 with 1 and does nothing. Number and timer are set before the SDK call, so even an
// immediate answer finds its number.
void DoImLogout(int type) {
  QLOG_APP(kLogLogoutBegin) << type;
  const uint64_t logout = ++g_logout_count;
  g_awaited_logout = logout;
  PostDelayedTask(
      kThreadUI,
      [logout] {
        if (g_awaited_logout != logout) return;
        g_awaited_logout = 0;
        QLOG_APP(kLogLogoutUnanswered) << kLogoutAnswerWaitUs / 1000;
        UIOnLogout();
      },
      kLogoutAnswerWaitUs);
  ImClient().logout(type, [logout](nim::NIMResCode code) {
    if (g_awaited_logout != logout) return;
    g_awaited_logout = 0;
    OnLogoutCallback(code);
  });
}

void OnLogoutCallback(nim::NIMResCode code) {
  QLOG_APP(kLogOnLogoutCallback) << code;
  QLOG_APP(kLogLogoutEnd);
  UIOnLogout();
}

void UIOnLogout() {
  LoginManager* manager = Manager();
  // Reached with this status after a cancelled login, whether it failed or was logged out again:
  // the window is reset and the program keeps running.
  if (manager->GetLoginStatus() == kLoginStatusCancelling) {
    manager->SetLoginStatus(kLoginStatusIdle);
    LoginUiCallbacks* ui = LoginUiCallbacks::GetInstance();
    if (ui->on_cancel_login) ui->on_cancel_login();
    return;
  }
  nim_cef::CefManager::GetInstance()->PostQuitMessage(0);
  nim_comp::ForcePushManager::GetInstance()->Save();
  QLOG_APP(kLogAccountLogout) << MaskAccount(manager->GetAccount());
}

void OnReLoginCallback(const nim::LoginRes& res) {
  QLOG_APP(kLogOnReLoginCallback) << res.login_step_ << res.res_code_;
  if (res.res_code_ == kResSuccess && res.login_step_ < kLoginStepLoggedIn) return;
  nim::LoginRes relogin = res;
  relogin.relogin_ = true;  // whatever the SDK says, this came as a relogin notice
  PostTask(kThreadUI, [relogin] { UIOnLoginCallback(relogin); });
}

void OnDisconnectCallback() {
  QLOG_APP(kLogOnDisconnect);
  // Publishes the lost link only; the login status stays unchanged, and no window is opened from
  // here.
  Manager()->SetLinkActive(false);
}

void OnMultispotLoginCallback(const nim::MultiSpotLoginRes& res) {
  QLOG_APP(kLogOnMultispot) << res.notify_type_ << res.other_clients_.size();
  const bool online = res.notify_type_ == kMultispotOnline;
  if (res.other_clients_.empty()) return;
  PostTask(kThreadUI, [online, clients = res.other_clients_] { UIOnMultispotChange(online, clients); });
}

void OnKickOtherClientCallback(const nim::KickOtherRes& res) {
  QLOG_APP(kLogOnKickOther) << res.res_code_ << res.device_ids_.size();
  if (res.res_code_ == kResSuccess && !res.device_ids_.empty()) {
    nim_ui::SessionListManager::GetInstance()->OnMultispotKickout(res.device_ids_);
  }
}

void OnKickoutCallback(const nim::KickoutRes& res) {
  QLOG_APP(kLogOnKickout) << res.client_type_ << res.kick_reason_;
  // The logout starts when the user closes the box, so the windows stay until then. Passing true
  // for `over` keeps DoLogout from sending a logout for a login that the SDK has already ended.
  ShowOkBox(kKickedOutText, [](MsgBoxRet) { DoLogout(true, kLogoutKickout); });
}

void UIOnMultispotChange(bool online, const std::list<nim::OtherClientPres>& clients) {
  nim_ui::SessionListManager::GetInstance()->OnMultispotChange(online, clients);
}

void RegisterClientCallbacks() {
  nim::Client::RegReloginCb(&OnReLoginCallback);
  nim::Client::RegDisconnectCb(&OnDisconnectCallback);
  nim::Client::RegMultispotLoginCb(&OnMultispotLoginCallback);
  nim::Client::RegKickOtherClientCb(&OnKickOtherClientCallback);
  nim::Client::RegKickoutCb(&OnKickoutCallback);
}

}  // namespace LoginCallback
