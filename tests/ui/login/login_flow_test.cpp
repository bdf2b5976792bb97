// The login's requests against a scripted service, from the click to the IM login and the
// lobby: what is sent, what is stored, what the window shows at each failure.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>

#include "app/app_constants.h"
#include "app/config/settings.h"
#include "app/log/log_secrets.h"
#include "app/run_time_args.h"
#include "login/db/login_db.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "login/main_form.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "ui/login/login_window.h"
#include "ui/msgbox/msgbox.h"

namespace {

using namespace login_ui_test;
using namespace login_ui_test::paths;

// Turns a recorded request back into JSON, so that tests compare single fields and do not depend
// on their order or spacing.
Json::Value BodyOf(const talvo_test::LocalTlsServer::Request& request) {
  Json::Value body;
  Json::Reader().parse(request.body, body);
  return body;
}

// The last request of a path.
Json::Value Sent(const FakeService& service, const std::string& path) {
  // Kept in a local, so that rbegin and rend belong to the same list.
  const auto requests = service.Requests();
  // Goes backwards, so the newest request wins when a path was asked for more than once.
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->path == path) return BodyOf(*it);
  }
  // For a path that was not requested the result is null. Its fields read as empty strings, so the
  // caller's comparison fails instead of crashing.
  return Json::Value();
}

// Reads the login database itself, so the tests see what was stored and not what the window shows.
std::vector<LoginData> Remembered() {
  std::vector<LoginData> all;
  nim_comp::LoginDB::GetInstance()->QueryAll(all);
  return all;
}

// The profile and balance replies that follow every verified login.
void ScriptFollowUps(FakeService& service) {
  service.Reply(kProfile, Ok(R"({"nickname":"小鹿主持","wekNo":"1001","avatar":"https://img.talvo.example/a.png"})"));
  // The amount is sent as a string and comes back as one: AccountInfo's balance is expected to be
  // "5000".
  service.Reply(kAccount, Ok(R"({"diamond_amount":"5000"})"));
}

// The fixture pairs the scripted HTTP service with the fake IM client, the two ends of a login.
// GoogleTest builds a new one for each test, so the recorded requests and logins start empty. A
// test scripts the replies, drives the window, waits on either record and then answers the IM
// login by hand.
class LoginFlowTest : public testing::Test {
 protected:
  // The window, with the service ready to verify a login that yields `token`.
  LoginForm* ReadyToLogIn(const std::string& token) {
    // The replies are scripted before the window opens and serve repeated logins, which the
    // failure and cancel tests depend on.
    service.Reply(kLogin, LoginResult(token));
    ScriptFollowUps(service);
    return OpenLogin();
  }
  // A password login up to the IM login, whose result the test then gives.
  void LogIntoIm(LoginForm* form) {
    // Waits for one login more than before, not for a fixed count, so a test may call this several
    // times. The SDK's answer is left to the caller.
    const size_t before = im.logins.size();
    PasswordLogin(form, L"13800000001", L"talvo123");
    ASSERT_TRUE(RunUntil([&] { return im.logins.size() == before + 1; }));
  }

  FakeService service;
  FakeImClient im;
};

TEST_F(LoginFlowTest, PasswordLoginStoresTheLoginStartsTheImLoginAndOpensTheLobby) {
  // Holds the reply back until Release, so that the window can be examined with the request still
  // open.
  service.Hold(kLogin);
  LoginForm* form = ReadyToLogIn("Tok1");
  dynamic_cast<ui::CheckBox*>(form->FindControl(L"remember"))->Selected(true, false);
  // The spaces around the number are deliberate: the request and the stored record must both have
  // it trimmed.
  PasswordLogin(form, L" 13800000001 ", L"talvo123");

  // While the request runs.
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 1; }));
  EXPECT_TRUE(IsVisible(form, L"login_ing_tip"));
  EXPECT_FALSE(IsVisible(form, L"btn_login"));
  EXPECT_TRUE(IsVisible(form, L"btn_cancel"));
  EXPECT_FALSE(IsEnabled(form, L"pwdLogin_username"));
  EXPECT_FALSE(IsEnabled(form, L"password"));
  service.Release(kLogin);

  ASSERT_TRUE(RunUntil([&] { return im.logins.size() == 1; }));
  // The order is fixed: verify first, then profile, then balance. The IM login starts after all
  // three.
  EXPECT_EQ(service.Paths(), (std::vector<std::string>{kLogin, kProfile, kAccount}));
  EXPECT_EQ(Sent(service, kLogin)["mobile"].asString(), "13800000001");
  EXPECT_EQ(Sent(service, kProfile)["toToken"].asString(), "Tok1");
  // The session token serves as the IM account in lower case ("Tok1" becomes "tok1"), while the
  // profile request above sends it unchanged.
  EXPECT_EQ(im.logins[0].account, "tok1");
  EXPECT_EQ(im.logins[0].password, "907381");
  EXPECT_TRUE(im.logins[0].on_ui_thread) << "the login state and the log file change on the UI thread";
  EXPECT_EQ(Manager()->GetAccount(), "tok1");
  EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusLoggingIn);
  // What the verified login stored.
  const auto remembered = Remembered();
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_EQ(remembered[0].uid, "13800000001");
  EXPECT_EQ(remembered[0].password, "talvo123");
  EXPECT_EQ(remembered[0].remember, 1);
  // Both places keep the mobile number the user typed, not the IM account.
  EXPECT_EQ(GetRunTimeArg(L"Account"), L"13800000001");
  EXPECT_EQ(ReadGlobalConfig(app_names::kUserId), L"13800000001");
  // Equality would also hold for two empty values, so the next line rules that out.
  EXPECT_EQ(nbase::WideToUTF8(ReadGlobalConfig(app_names::kUdid)), AppContext::GetInstance()->GetUdid());
  EXPECT_FALSE(AppContext::GetInstance()->GetUdid().empty());
  EXPECT_EQ(ReadGlobalConfig(app_names::kLoginTime), L"") << "no SMS code was asked";
  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  EXPECT_EQ(account.token, "Tok1");
  EXPECT_EQ(account.nickname, "小鹿主持");
  EXPECT_EQ(account.balance, "5000");
  // The reply is logged with its session and access tokens masked.
  EXPECT_TRUE(Logged("Login ret = 1 response_code = 200 reply = " + MaskSecretsInReply(LoginResult("Tok1"))));
  // Searches for the token as the service sent it; the masked reply above must be the form that
  // reaches the log.
  EXPECT_EQ(LogText().find("Tok1"), std::string::npos);
  EXPECT_TRUE(LogText().find("GetUserSimpleProfile ret = 1 response_code = 200 reply = ") != std::string::npos);
  EXPECT_TRUE(LogText().find("GetAccount ret = 1 response_code = 200 reply = ") != std::string::npos);

  im.AnswerLogin(login::kResSuccess);
  // Waits for both halves of the change, since the lobby is shown before the login window goes.
  ASSERT_TRUE(RunUntil([] { return FindLogin() == nullptr && Lobby() != nullptr; }));
  EXPECT_TRUE(Lobby()->IsWindowVisible());
  EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusLoggedIn);
  EXPECT_FALSE(QuitRequested()) << "the login window went without its logout";
}

TEST_F(LoginFlowTest, AWrongPasswordShowsTheServersToastAndItsText) {
  // The reply's code and message are used separately: the toast repeats the message, while the
  // window shows its own text for the code.
  service.Reply(kLogin, Refused("US0002", "US0002"));
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000001", L"wrong");
  ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, L"账号或者密码错误"); }));
  EXPECT_TRUE(IsIdle(form));
  EXPECT_EQ(Toasts(), std::vector<std::wstring>{L"US0002"});
  EXPECT_TRUE(im.logins.empty());
  // Nothing may be remembered from a login the service did not verify.
  EXPECT_TRUE(Remembered().empty());
}

TEST_F(LoginFlowTest, TheServiceDownShowsTheConnectionToastAndTheWindowIdles) {
  // Points the requests at a port where no service is expected, in place of the fixture's service.
  // It has to be created before the login and lasts until the end of the test.
  talvo_test::ScopedServiceEnv nowhere("127.0.0.1:1", "/nonexistent.pem");
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000001", L"talvo123");
  // Allows 20 seconds, because a failed connection can take longer to report than a scripted
  // reply.
  ASSERT_TRUE(RunUntil([&] { return IsIdle(form); }, std::chrono::seconds(20)));
  EXPECT_EQ(Toasts(), std::vector<std::wstring>{L"服务器连接失败"});
}

TEST_F(LoginFlowTest, AnAskedSmsCodeOpensItsBoxRequestsACodeAndCountsDownOnlyOnceSent) {
  service.Reply(kLogin, Refused("41209", "请输入短信验证码"));
  service.Reply(kSimCodeForLogin, Ok());
  // With this reply held, the button can be seen in the state between asking and sending:
  // disabled, but not yet counting.
  service.Hold(kSimCodeForLogin);
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000002", L"talvo123");
  // The second request is the form's own: code 41209 makes it ask for an SMS code without another
  // click.
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 2; }));
  EXPECT_TRUE(IsVisible(form, L"pwdLoginSimBox"));
  EXPECT_TRUE(ErrorShows(form, L"请输入短信验证码"));
  EXPECT_EQ(Sent(service, kSimCodeForLogin)["mobile"].asString(), "13800000002");
  EXPECT_FALSE(IsEnabled(form, L"pwdLogin_btn_send_sim_code"));
  EXPECT_EQ(TextOf(form, L"pwdLogin_btn_send_sim_code"), L"发送验证码") << "no countdown before the answer";
  EXPECT_TRUE(form->FindControl(L"pwdLogin_simcode")->IsFocused());
  service.Release(kSimCodeForLogin);
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"pwdLogin_btn_send_sim_code") == L"60 s"; }));
  EXPECT_FALSE(IsEnabled(form, L"pwdLogin_btn_send_sim_code"));

  // No code typed: the box, and nothing sent.
  Click(form, L"btn_login");
  MsgBox* box = NewestBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(box, L"content"), L"短信验证码为空");
  EXPECT_EQ(TextOf(box, L"title"), L"提示");
  EXPECT_EQ(TextOf(box, L"btn_yes"), L"确定");
  EXPECT_EQ(TextOf(box, L"btn_no"), L"取消");
  EXPECT_EQ(box->GetOwner(), form->GetHWND());
  // Still the two earlier requests, so the empty code was caught before anything was sent.
  EXPECT_EQ(service.Paths().size(), 2u);
  Click(box, L"btn_no");

  // With the code: the SMS login, and the time of this login.
  service.Reply(kSimCodeLogin, LoginResult("Tok2"));
  ScriptFollowUps(service);
  // With the code filled in, the same button now uses the SMS login path, and the request carries
  // the code along with the number.
  SetText(form, L"pwdLogin_simcode", L"4321");
  Click(form, L"btn_login");
  ASSERT_TRUE(RunUntil([&] { return im.logins.size() == 1; }));
  EXPECT_EQ(Sent(service, kSimCodeLogin)["code"].asString(), "4321");
  EXPECT_EQ(Sent(service, kSimCodeLogin)["mobile"].asString(), "13800000002");
  const std::wstring saved = ReadGlobalConfig(app_names::kLoginTime);
  // The time differs on each run, so its length is checked and then the log is searched for the
  // same text.
  EXPECT_EQ(saved.size(), 19u) << nbase::WideToUTF8(saved);
  EXPECT_TRUE(Logged("Login verify done, save time: " + nbase::WideToUTF8(saved)));
  EXPECT_EQ(Remembered().size(), 1u);
}

TEST_F(LoginFlowTest, SmsCodeLoginLeavesTheLoginStateAndTheRecordsAlone) {
  // This panel takes a longer road: ask for a code, trade the typed code for a one-time token, log
  // in with that token, then fetch profile and balance as usual.
  service.Reply(kSendSimCode, Ok(R"({"exist":true})"));
  service.Reply(kGetAuthCode, Ok(R"("auth-1")"));
  service.Reply(kAuthCodeLogin, LoginResult("Tok3"));
  ScriptFollowUps(service);
  LoginForm* form = OpenLogin();
  Click(form, L"op_simcode_login");
  SetText(form, L"simCodeLogin_username", L" 13800000003 ");
  Click(form, L"simCodeLogin_btn_send_sim_code");
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"simCodeLogin_btn_send_sim_code") == L"60 s"; }));
  EXPECT_EQ(Sent(service, kSendSimCode)["mobile"].asString(), "13800000003");
  EXPECT_FALSE(IsEnabled(form, L"simCodeLogin_btn_send_sim_code"));

  SetText(form, L"simCodeLogin_simcode", L"1234");
  Click(form, L"btn_login");
  // Checked right after the click, without a wait: the fields are locked before the first reply
  // can arrive.
  EXPECT_FALSE(IsEnabled(form, L"simCodeLogin_username"));
  EXPECT_FALSE(IsEnabled(form, L"simCodeLogin_simcode"));
  ASSERT_TRUE(RunUntil([&] { return im.logins.size() == 1; }));
  EXPECT_EQ(service.Paths(),
            (std::vector<std::string>{kSendSimCode, kGetAuthCode, kAuthCodeLogin, kProfile, kAccount}));
  EXPECT_EQ(Sent(service, kGetAuthCode)["verifyCode"].asString(), "1234");
  EXPECT_EQ(Sent(service, kAuthCodeLogin)["authToken"].asString(), "auth-1");
  // Unlike a password login, this one leaves no remembered record and no Account argument. The
  // number does go into the global config, trimmed.
  EXPECT_TRUE(Remembered().empty());
  EXPECT_TRUE(GetRunTimeArg(L"Account").empty());
  EXPECT_EQ(ReadGlobalConfig(app_names::kUserId), L"13800000003");
  EXPECT_EQ(im.logins[0].account, "tok3");
  EXPECT_TRUE(im.logins[0].on_ui_thread);
  // The one-time token is the reply's whole result: it is masked all the same.
  EXPECT_NE(LogText().find("GetAuthCode ret = 1 response_code = 200 reply = "), std::string::npos);
  EXPECT_EQ(LogText().find("auth-1"), std::string::npos) << LogText();
}

TEST_F(LoginFlowTest, AnUnknownNumberGetsNoCode) {
  // The service answers with success here; the refusal lies in the exist flag, so the window has
  // to look into the result.
  service.Reply(kSendSimCode, Ok(R"({"exist":false})"));
  LoginForm* form = OpenLogin();
  Click(form, L"op_simcode_login");
  SetText(form, L"simCodeLogin_username", L"13900000000");
  Click(form, L"simCodeLogin_btn_send_sim_code");
  ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, L"账号不存在"); }));
  // The button is usable again and keeps its caption: no code was sent, so no countdown may run.
  EXPECT_TRUE(IsEnabled(form, L"simCodeLogin_btn_send_sim_code"));
  EXPECT_EQ(TextOf(form, L"simCodeLogin_btn_send_sim_code"), L"发送验证码");
}

TEST_F(LoginFlowTest, ARefusedCodeRequestGivesTheButtonBack) {
  service.Reply(kSendSimCode, Refused("US0001", "US0001"));
  service.Reply(kSimCodeForLogin, Refused("5000", "busy"));
  LoginForm* form = OpenLogin();
  Click(form, L"op_simcode_login");
  SetText(form, L"simCodeLogin_username", L"123");
  Click(form, L"simCodeLogin_btn_send_sim_code");
  // The button is enabled before the click takes effect as well, so the wait also asks for the
  // recorded request. Otherwise it could end too early.
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 1 && IsEnabled(form, L"simCodeLogin_btn_send_sim_code"); }));
  EXPECT_EQ(TextOf(form, L"simCodeLogin_btn_send_sim_code"), L"发送验证码");
  // Called directly, because the code box of the password panel has not been opened in this test.
  form->SendVerifyCode(login::kModePassword);
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 2 && IsEnabled(form, L"pwdLogin_btn_send_sim_code"); }));
  // The toasts add up over the test, one for each refused request and in the order of the
  // requests.
  EXPECT_EQ(Toasts(), (std::vector<std::wstring>{L"US0001", L"busy"}));
}

// A countdown belongs to the button that asked, whichever panel shows when the answer comes.
TEST_F(LoginFlowTest, ACodeAnsweredAfterAPanelSwitchCountsDownOnItsOwnButton) {
  service.Reply(kSendSimCode, Ok(R"({"exist":true})"));
  // The held reply makes room for the panel switch between the request and its answer.
  service.Hold(kSendSimCode);
  LoginForm* form = OpenLogin();
  Click(form, L"op_simcode_login");
  SetText(form, L"simCodeLogin_username", L"13800000003");
  Click(form, L"simCodeLogin_btn_send_sim_code");
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 1; }));
  Click(form, L"op_pwd_login");
  service.Release(kSendSimCode);
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"simCodeLogin_btn_send_sim_code") == L"60 s"; }));
  EXPECT_EQ(TextOf(form, L"pwdLogin_btn_send_sim_code"), L"发送验证码");
  EXPECT_TRUE(IsEnabled(form, L"pwdLogin_btn_send_sim_code"));
}

TEST_F(LoginFlowTest, AnIncompleteProfileStopsTheLoginBeforeAnyFurtherRequest) {
  // The second argument marks the profile as incomplete. The login itself is verified, yet it must
  // go no further.
  service.Reply(kLogin, LoginResult("Tok4", true));
  // The follow-up replies are scripted even so. If they are not requested, it is because the login
  // stopped and not because the service had no answer.
  ScriptFollowUps(service);
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000004", L"talvo123");
  ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, L"请补全个人资料"); }));
  Flush();
  EXPECT_EQ(service.Paths(), std::vector<std::string>{kLogin});
  EXPECT_TRUE(im.logins.empty());
  EXPECT_TRUE(IsIdle(form));
}

TEST_F(LoginFlowTest, AFailedProfileEndsTheLoginWithItsText) {
  service.Reply(kLogin, LoginResult("Tok5"));
  // The profile is required: refused, it ends the login before the balance is asked for. The text
  // shown belongs to the code US0009.
  service.Reply(kProfile, Refused("US0009", "US0009"));
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000001", L"talvo123");
  ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, L"该用户不存在"); }));
  EXPECT_EQ(service.Paths(), (std::vector<std::string>{kLogin, kProfile}));
  EXPECT_TRUE(im.logins.empty());
}

TEST_F(LoginFlowTest, AFailedBalanceStillLogsIntoIm) {
  service.Reply(kLogin, LoginResult("Tok6"));
  // An empty profile object is accepted as a success; only a refused one stops the login.
  service.Reply(kProfile, Ok("{}"));
  service.Reply(kAccount, Refused("5000", "down"));
  LoginForm* form = OpenLogin();
  PasswordLogin(form, L"13800000001", L"talvo123");
  ASSERT_TRUE(RunUntil([&] { return im.logins.size() == 1; }));
  // The balance is optional. Its failure leaves the field empty and raises a toast, but the IM
  // login goes ahead.
  EXPECT_EQ(AppContext::GetInstance()->GetAccountInfo().balance, "");
  EXPECT_EQ(Toasts(), std::vector<std::wstring>{L"down"});
}

TEST_F(LoginFlowTest, ASessionTokenThatCannotNameAFolderIsAFailedLoginThatStoresNothing) {
  ScriptFollowUps(service);
  LoginForm* form = OpenLogin();
  // The token, lower-cased, becomes the name of the account's folder. An empty name or "." would
  // mean the parent folder itself, ".." and "../../etc" lead out of it, and "a/b" is two levels.
  for (const char* token : {"", ".", "..", "../../etc", "a/b"}) {
    SCOPED_TRACE(token);
    service.Reply(kLogin, LoginResult(token));
    // The list of requests grows over the rounds, so each round allows exactly one more than it
    // started with.
    const size_t before = service.Paths().size();
    PasswordLogin(form, L"13800000001", L"talvo123");
    ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, L"登录失败：服务器返回的登录凭证无效"); }));
    EXPECT_TRUE(IsIdle(form));
    EXPECT_EQ(service.Paths().size(), before + 1) << "no profile request";
    // Every round waits for the same text. Without a reset, the next wait could be met by the
    // message left from this one.
    form->ResetLoginUi();
  }
  EXPECT_TRUE(im.logins.empty());
  EXPECT_TRUE(Remembered().empty());
  // One check after all rounds for each place a good login writes to: the database, the config,
  // the manager and the context.
  EXPECT_EQ(ReadGlobalConfig(app_names::kUserId), L"");
  EXPECT_EQ(Manager()->GetAccount(), "");
  EXPECT_EQ(AppContext::GetInstance()->GetToken(), "");
}

TEST_F(LoginFlowTest, FailedImLoginsShowTheirTexts) {
  LoginForm* form = ReadyToLogIn("Tok7");
  const struct {
    int code;
    std::wstring text;
    // True means the two icons are expected to be disabled, which is how the window marks both
    // fields as wrong. Of these codes, only 302 does so.
    bool icons_flagged;
  } cases[] = {
      {302, L"用户名或密码错误，请重新输入", true},
      {415, L"网络出现问题，请确认网络连接", false},
      {417, L"你在其他设备上登录过，请重新登录", false},
      {408, L"登录失败，错误码：408", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The same window logs in again each round, so a failure must leave it fully usable. No reset
    // is needed in between, as the four texts differ.
    LogIntoIm(form);
    im.AnswerLogin(c.code);
    ASSERT_TRUE(RunUntil([&] { return ErrorShows(form, c.text); }));
    EXPECT_TRUE(IsIdle(form));
    EXPECT_EQ(IsEnabled(form, L"usericon"), !c.icons_flagged);
    EXPECT_EQ(IsEnabled(form, L"passwordicon"), !c.icons_flagged);
    EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusIdle);
  }
  EXPECT_TRUE(Logged("OnLoginResult."));
}

TEST_F(LoginFlowTest, CancelDuringTheImLoginLogsOutAndLeavesTheWindowReady) {
  LoginForm* form = ReadyToLogIn("Tok8");
  LogIntoIm(form);
  Click(form, L"btn_cancel");
  // Disabled at once, so that the cancel cannot be given twice. It is enabled again when the
  // window has been reset.
  EXPECT_FALSE(IsEnabled(form, L"btn_cancel"));
  im.AnswerLogin(login::kResSuccess);
  ASSERT_TRUE(RunUntil([&] { return im.logouts.size() == 1; }));
  // The kind that goes back to the login window, so the program keeps running and the same form is
  // found again below.
  EXPECT_EQ(im.logouts[0], login::kLogoutToLogin);
  im.AnswerLogout();
  ASSERT_TRUE(RunUntil([&] { return IsIdle(form); }));
  EXPECT_EQ(FindLogin(), form);
  EXPECT_EQ(Lobby(), nullptr);
  EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusIdle);
  EXPECT_TRUE(IsEnabled(form, L"btn_cancel"));
  EXPECT_FALSE(QuitRequested());
  // And the user can log in again.
  LogIntoIm(form);
  // This success is taken as a normal one: the earlier cancel must leave no mark that would log
  // the new login out.
  im.AnswerLogin(login::kResSuccess);
  EXPECT_TRUE(RunUntil([] { return Lobby() != nullptr && FindLogin() == nullptr; }));
}

TEST_F(LoginFlowTest, CancelDuringTheRequestsLetsTheLoginGoOn) {
  // The hold comes first, so that the cancel falls in the request phase, before any IM login
  // exists.
  service.Hold(kLogin);
  LoginForm* form = ReadyToLogIn("Tok9");
  PasswordLogin(form, L"13800000001", L"talvo123");
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 1; }));
  Click(form, L"btn_cancel");
  EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusCancelling);
  service.Release(kLogin);
  ASSERT_TRUE(RunUntil([&] { return im.logins.size() == 1; }));
  // The cancelling state does not stop the requests. When they are done the IM login starts and
  // sets the status to logging in again.
  EXPECT_EQ(Manager()->GetLoginStatus(), login::kLoginStatusLoggingIn);
}

TEST_F(LoginFlowTest, ClosingTheWindowDuringTheImLoginLogsOutAndIgnoresTheLateResult) {
  LoginForm* form = ReadyToLogIn("Tok10");
  LogIntoIm(form);
  Click(form, L"closebtn");
  ASSERT_TRUE(RunUntil([&] { return im.logouts.size() == 1; }));
  // Closing is not cancelling: this logout ends the program and does not return to the login
  // window.
  EXPECT_EQ(im.logouts[0], login::kLogoutQuit);
  // The login succeeds after the logout has begun. Were that result taken, it would open the lobby
  // of a program that is about to end.
  im.AnswerLogin(login::kResSuccess);
  im.AnswerLogout();
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(Lobby(), nullptr);
}

TEST_F(LoginFlowTest, AReplyForAClosedWindowIsDropped) {
  service.Hold(kLogin);
  LoginForm* form = ReadyToLogIn("Tok11");
  PasswordLogin(form, L"13800000001", L"talvo123");
  ASSERT_TRUE(RunUntil([&] { return service.Paths().size() == 1; }));
  // Destroys the form while its request is still held, so the reply comes back with no window to
  // receive it.
  ui::DestroyWindow(form->GetHWND());
  service.Release(kLogin);
  // Expected to time out. A profile request or an IM login would each end the wait early and fail
  // the test.
  EXPECT_FALSE(RunUntil([&] { return service.Paths().size() > 1 || !im.logins.empty(); },
                        std::chrono::seconds(2)));
  // Storing belongs to the handling of the reply, so a dropped reply leaves no record either.
  EXPECT_TRUE(Remembered().empty());
}

}  // namespace
