// The network side of the login window: the requests of the three login modes, their reply
// handlers, the SMS code requests, what a verified login stores, the profile and balance
// requests, and the start of the IM login.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/server_error.h"
#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/run_time_args.h"
#include "app/threads.h"
#include "login/login_constants.h"
#include "login/login_form.h"
#include "login/login_manager.h"
#include "login/login_ui_callbacks.h"
#include "login/records/account_info.h"
#include "login/context/app_context.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"

using login::LoginMode;

namespace {

// The service's answer when a password login also needs an SMS code.
constexpr char kNeedSmsCode[] = "41209";
constexpr char kExistKey[] = "exist";
constexpr char kDiamondAmountKey[] = "diamond_amount";
constexpr wchar_t kProfileIncompleteText[] = L"请补全个人资料";
constexpr wchar_t kNoSuchAccountText[] = L"账号不存在";
constexpr wchar_t kBadSessionText[] = L"登录失败：服务器返回的登录凭证无效";

// The envelope of a reply, with the failure toast shown.
struct Reply {
  bool ok = false;
  Json::Value result;
  // Read only after a failed password login, where OnLoginFailed compares it as text with
  // kNeedSmsCode. The other handlers pass on `msg` alone or nothing.
  std::string code;
  std::string msg;
};

// The transport's flag goes in together with the text, and what ParseReply returns takes its place
// in `ok`. Handlers branch on this flag, not on the one they were called with.
Reply ReadReply(bool ok, const std::string& text) {
  Reply reply;
  reply.ok = ParseReply(ok, text, reply.result, true, reply.code, reply.msg);
  return reply;
}

// The reply text goes through MaskSecretsInReply before it reaches the log. A secret that stands
// under no name has to be registered with RememberLogSecret before this call, as
// OnGetAuthCodeReply does.
void LogReply(const wchar_t* name, bool ok, int response_code, const std::string& reply) {
  QLOG_APP(std::wstring(name) + L" ret = {0} response_code = {1} reply = {2}")
      << ok << response_code << MaskSecretsInReply(reply);
}

}  // namespace

// The weak wrap covers the time a task waits in the queue: if the window goes first, the task is
// dropped instead of running on a dead `this`. Callers capture reply data by value, because their
// locals are gone when the task runs.
void LoginForm::PostToUi(nbase::StdClosure task) {
  PostTask(kThreadUI, ToWeakCallback(std::move(task)));
}

// Locks the two edits that the running request was built from and swaps the login button for the
// cancel button. ResetLoginUi is the way back, so every path that ends a login with an error calls
// it before ShowLoginError.
void LoginForm::SetRequestingLook(ui::RichEdit* account_edit, ui::RichEdit* second_edit) {
  if (account_edit) account_edit->SetEnabled(false);
  if (second_edit) second_edit->SetEnabled(false);
  if (login_error_tip_) login_error_tip_->SetVisible(false);
  if (login_ing_tip_) login_ing_tip_->SetVisible(true);
  if (btn_login_) btn_login_->SetVisible(false);
  if (btn_cancel_) btn_cancel_->SetVisible(true);
}

// ---- Password mode ---------------------------------------------------------------------------

void LoginForm::RequestPasswordLogin(const std::string& account, const std::string& password,
                                     const std::string& code) {
  // Both are registered before the request goes out, so that log lines written from here on can be
  // masked.
  RememberLogSecret(password);
  RememberLogSecret(code);
  SetRequestingLook(pwd_username_, password_);
  // Account and password are copied into the callback: the reply comes after this call has
  // returned, and OnLoginVerified needs both to store the login.
  auto on_reply = ToWeakCallback([this, account, password](bool ok, int response_code, const std::string& reply) {
    OnLoginReply(account, password, ok, response_code, reply);
  });
  // The visible SMS box is what records that the server asked for a code. After a "41209" reply
  // OnLoginFailed shows it, so the next attempt sends number and code through SimCodeLogin. The
  // password is then not sent, but still travels to OnLoginVerified.
  if (pwd_sim_box_ && pwd_sim_box_->IsVisible()) {
    api::SimCodeLogin(account, code, on_reply);
  } else {
    api::Login(account, password, on_reply);
  }
}

void LoginForm::OnLoginReply(const std::string& account, const std::string& password, bool ok,
                             int response_code, const std::string& text) {
  LogReply(L"Login", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  if (reply.ok) {
    PostToUi([this, account, password, result = reply.result] { OnLoginVerified(account, password, result); });
  } else {
    PostToUi([this, msg = reply.msg, code = reply.code] { OnLoginFailed(msg, code); });
  }
}

void LoginForm::OnLoginFailed(const std::string& msg, const std::string& code) {
  ResetLoginUi();
  ShowLoginError(ServerErrorMessage(msg));
  // The error text is shown in this case too, and the first code is requested without a press of
  // the send button. The box is made visible first, because SendVerifyCode puts the focus into its
  // edit.
  if (code == kNeedSmsCode) {
    if (pwd_sim_box_) pwd_sim_box_->SetVisible(true);
    SendVerifyCode(login::kModePassword);
  }
}

// ---- SMS-code mode ---------------------------------------------------------------------------

void LoginForm::CheckAuthCode(const std::string& account, const std::string& code) {
  RememberLogSecret(code);
  SetRequestingLook(sim_username_, sim_simcode_);
  // SMS login takes two requests: this one trades number and code for a one-time token, and
  // AuthCodeLogin then spends it. The number is carried along in the callbacks for
  // OnLoginVerified.
  api::GetAuthCode(account, code, ToWeakCallback([this, account](bool ok, int response_code, const std::string& reply) {
    OnGetAuthCodeReply(account, ok, response_code, reply);
  }));
}

void LoginForm::OnGetAuthCodeReply(const std::string& account, bool ok, int response_code,
                                   const std::string& text) {
  Reply reply = ReadReply(ok, text);
  // The one-time token is the reply's whole result, under no name: it is known before the
  // reply is logged.
  const std::string auth_token = reply.ok ? JsonValueText(reply.result) : std::string();
  RememberLogSecret(auth_token);
  LogReply(L"GetAuthCode", ok, response_code, text);
  if (!reply.ok) {
    PostToUi([this, msg = reply.msg] { OnRequestFailed(msg); });
    return;
  }
  // Started directly from the reply handler. The window is not touched between the two requests,
  // so the requesting look set by CheckAuthCode simply stays.
  api::AuthCodeLogin(account, auth_token, ToWeakCallback([this, account](bool ok, int response_code, const std::string& reply) {
    OnAuthCodeLoginReply(account, ok, response_code, reply);
  }));
}

void LoginForm::OnAuthCodeLoginReply(const std::string& account, bool ok, int response_code,
                                     const std::string& text) {
  LogReply(L"AuthCodeLogin", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  if (reply.ok) {
    // The empty password tells OnLoginVerified that this was an SMS login, so the remembered
    // password login is left alone.
    PostToUi([this, account, result = reply.result] { OnLoginVerified(account, "", result); });
  } else {
    PostToUi([this, msg = reply.msg] { OnRequestFailed(msg); });
  }
}

// The common end of a failed SMS login and of a failed profile request. The server's code plays no
// part here, unlike in OnLoginFailed.
void LoginForm::OnRequestFailed(const std::string& msg) {
  ResetLoginUi();
  ShowLoginError(ServerErrorMessage(msg));
}

// ---- SMS codes -------------------------------------------------------------------------------

void LoginForm::SendVerifyCode(LoginMode mode) {
  if (mode == login::kModeSmsCode) {
    if (sim_simcode_) sim_simcode_->SetFocus();
    // Disabled before the request, so a second press cannot ask for another code while the first
    // is pending. The reply must settle the button: a countdown on success, ResetSendButton
    // otherwise.
    if (sim_send_code_) sim_send_code_->SetEnabled(false);
    const std::string mobile = nbase::WideToUTF8(login::TrimInput(sim_username_ ? sim_username_->GetText() : L""));
    api::SendSimCode(mobile, ToWeakCallback([this](bool ok, int response_code, const std::string& reply) {
      OnSendSimCodeReply(ok, response_code, reply);
    }));
    return;
  }
  if (pwd_simcode_) pwd_simcode_->SetFocus();
  if (pwd_send_code_) pwd_send_code_->SetEnabled(false);
  // The number is read from the edit again, since OnLoginFailed hands over only the mode. It is
  // trimmed as for the login, but not lower-cased.
  const std::string mobile = nbase::WideToUTF8(login::TrimInput(pwd_username_ ? pwd_username_->GetText() : L""));
  api::SimCodeForLogin(mobile, ToWeakCallback([this](bool ok, int response_code, const std::string& reply) {
    OnSimCodeForLoginReply(ok, response_code, reply);
  }));
}

void LoginForm::OnSendSimCodeReply(bool ok, int response_code, const std::string& text) {
  LogReply(L"SendSimCode", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  if (reply.ok) {
    PostToUi([this, result = reply.result] { OnSimCodeSent(result); });
  } else {
    // Only the button is released; the message is not handed to the error tip on this path.
    PostToUi([this] { ResetSendButton(login::kModeSmsCode); });
  }
}

void LoginForm::OnSimCodeSent(const Json::Value& result) {
  // A successful reply does not yet mean that a code is on its way: the number may have no
  // account. Only a true "exist" starts the countdown; otherwise the button is freed and the error
  // tip says why.
  if (JsonBool(result, kExistKey)) {
    StartCodeCountdown(login::kModeSmsCode);
    return;
  }
  ResetSendButton(login::kModeSmsCode);
  ShowLoginError(kNoSuchAccountText);
}

void LoginForm::OnSimCodeForLoginReply(bool ok, int response_code, const std::string& text) {
  LogReply(L"SimCodeForLogin", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  if (reply.ok) {
    // No "exist" test here, unlike OnSimCodeSent: success alone starts the countdown.
    PostToUi([this] { StartCodeCountdown(login::kModePassword); });
  } else {
    PostToUi([this] { ResetSendButton(login::kModePassword); });
  }
}

// ---- After the passport login ----------------------------------------------------------------

void LoginForm::OnLoginVerified(const std::string& account, const std::string& password,
                                const Json::Value& result) {
  // Both login modes meet here, on the UI thread. From here on, an empty `password` stands for the
  // SMS-code mode.
  AccountInfo account_info(result);
  // The reply remembered them among many learnt values: they are the program's own.
  RememberLogSecret(account_info.token, LogSecretShape::kAccount);
  RememberLogSecret(account_info.accessToken, LogSecretShape::kAccount);
  // The session token becomes the IM account and names the account's folders: a token that
  // cannot name one ends the login here, before anything is stored.
  if (!IsSafePathComponent(account_info.token)) {
    QLOG_ERR(L"login reply without a usable session token: {0}") << MaskAccount(account_info.token);
    ResetLoginUi();
    ShowLoginError(kBadSessionText);
    return;
  }
  LoginManager* manager = LoginManager::GetInstance();
  // Set in both modes and kept apart from the account, which the IM login later replaces with the
  // session token.
  manager->SetLoginMobile(account);
  if (!password.empty()) {
    RunTimeArgs()[app_names::kArgAccount] = nbase::UTF8ToWide(account);
    manager->SetAccount(account);
    manager->SetPassword(password);
    manager->SetRemember(remember_ && remember_->IsSelected());
    // SaveLoginData takes account, password and remember flag from the manager, so the three
    // setters above have to run first.
    manager->SaveLoginData();
  }
  WriteGlobalConfig(app_names::kUserId, nbase::UTF8ToWide(account));
  const std::string udid = AppContext::GetInstance()->GetUdid();
  // An empty id is not written, so a stored one is not overwritten with nothing.
  if (!udid.empty()) WriteGlobalConfig(app_names::kUdid, nbase::UTF8ToWide(udid));
  // The box still being visible is taken as the sign that the password login was confirmed by SMS
  // code; only then is the login time renewed.
  if (pwd_sim_box_ && pwd_sim_box_->IsVisible()) {
    SaveLoginTime();
    QLOG_APP(L"Login verify done, save time: {0}") << ReadGlobalConfig(app_names::kLoginTime);
  }
  // Comes before the profile check, so the context holds the account even when the login stops
  // there.
  AppContext::GetInstance()->SetAccountInfo(account_info);
  // The server accepted the login but the user's profile is incomplete. The form goes back to idle
  // with a hint and no IM login is started, though the data stored above stays.
  if (account_info.userInfoAbsence) {
    ResetLoginUi();
    ShowLoginError(kProfileIncompleteText);
    return;
  }
  // From here each step starts from the reply to the one before: profile, balance, then the IM
  // login.
  api::GetUserSimpleProfile(account_info.token, ToWeakCallback([this](bool ok, int response_code, const std::string& reply) {
    OnGetUserSimpleProfileReply(ok, response_code, reply);
  }));
}

void LoginForm::OnGetUserSimpleProfileReply(bool ok, int response_code, const std::string& text) {
  LogReply(L"GetUserSimpleProfile", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  // The profile is required: without it the login ends with an error. The balance request that
  // follows is not, and its failure does not stop the login.
  if (!reply.ok) {
    PostToUi([this, msg = reply.msg] { OnRequestFailed(msg); });
    return;
  }
  AppContext::GetInstance()->SetUserProfile(reply.result);
  api::GetAccount(ToWeakCallback([this](bool ok, int response_code, const std::string& reply) {
    OnGetAccountReply(ok, response_code, reply);
  }));
}

void LoginForm::OnGetAccountReply(bool ok, int response_code, const std::string& text) {
  LogReply(L"GetAccount", ok, response_code, text);
  Reply reply = ReadReply(ok, text);
  if (reply.ok) AppContext::GetInstance()->SetBalance(JsonString(reply.result, kDiamondAmountKey));
  // With or without a balance the IM login follows, on the UI thread where the login state
  // and the log file change.
  PostToUi([token = AppContext::GetInstance()->GetToken()] { StartImLogin(token, login::kImPassword); });
}

// Both texts are registered as secrets before DoLogin, so what is logged during the IM login can
// be masked. The outcome comes back later, through LoginUiCallbacks.
void StartImLogin(const std::string& account, const std::string& password) {
  RememberLogSecret(account, LogSecretShape::kAccount);
  RememberLogSecret(password);
  LoginUiCallbacks::GetInstance()->DoLogin(account, password);
}
