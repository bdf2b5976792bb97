// The IM login layer: the start of the IM login, its results, the relogin, kick-out and
// multi-device notices, and the logout road, with the SDK's client calls recorded.
#include "login/login_callback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "api/api_hosts.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/run_time_args.h"
#include "login/link_form.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "login/login_ui_callbacks.h"
#include "login/main_form.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/ui/window/window.h"
#include "ui/http/http_service.h"
#include "ui/login/login_ui_test_support.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace {

using namespace login_ui_test;
using namespace login;

// Stands in for the login window: records which of the five callbacks ran, in order.
struct UiRecorder {
  // Installs the callbacks in the shared LoginUiCallbacks instance. Each lambda holds this
  // pointer, so the recorder must stay where it is for as long as a callback can run.
  UiRecorder() {
    LoginUiCallbacks* ui = LoginUiCallbacks::GetInstance();
    ui->on_login_result = [this](int code) { calls.push_back("result " + std::to_string(code)); };
    ui->on_cancel_login = [this] { calls.push_back("cancel"); };
    ui->on_hide_window = [this] { calls.push_back("hide"); };
    ui->on_destroy_window = [this] { calls.push_back("destroy"); };
    ui->on_show_main_window = [this] { calls.push_back("lobby"); };
  }
  // Entries are in call order. A result carries its code, as in "result 10010", so one vector
  // comparison checks the calls, their order and the code together.
  std::vector<std::string> calls;
};

// A logged-in account as the login flow leaves it (the login window's part done by nobody).
void LoggedIn(FakeImClient& im) {
  // Empty callbacks are still needed: a successful login that finds none registered is logged out
  // and ends the program, as a test below shows.
  LoginUiCallbacks* ui = LoginUiCallbacks::GetInstance();
  ui->on_login_result = [](int) {};
  ui->on_cancel_login = [] {};
  ui->on_hide_window = [] {};
  ui->on_destroy_window = [] {};
  ui->on_show_main_window = [] {};
  // Kept different from the IM account, which becomes "tokenabc", so that the restart tests can
  // tell which of the two is handed on.
  Manager()->SetLoginMobile("13800000001");
  LoginCallback::DoLogin("TokenAbc", kImPassword);
  im.AnswerLogin(kResSuccess);
  // A failed ASSERT_ returns from this helper only. The calling test goes on with its next line.
  ASSERT_TRUE(RunUntil([] { return Manager()->GetLoginStatus() == kLoginStatusLoggedIn; }));
}

// The box is laid out first, then its confirm button gets a simulated click.
void AnswerBox(MsgBox* box) {
  box->ArrangeNow();
  ui::testing::ClickControl(box->FindControl(L"btn_yes"));
}

// The null check returns from the helper before the box is used. The remaining checks are EXPECT_,
// so one run reports every wrong text.
void ExpectBox(MsgBox* box, const std::wstring& text) {
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(box, L"content"), text);
  EXPECT_EQ(TextOf(box, L"title"), L"提示");
  EXPECT_EQ(TextOf(box, L"btn_yes"), L"确定");
  EXPECT_FALSE(IsVisible(box, L"btn_no")) << "one button";
}

std::wstring Arg(const wchar_t* key) { return GetRunTimeArg(key); }

TEST(ImLoginTest, StartsWithTheLowerCasedAccountItsFoldersLogAndSettings) {
  FakeImClient im;
  LoginCallback::DoLogin("TokenAbc", kImPassword);
  // There is no wait between DoLogin and these checks: the status, the account and the SDK login
  // call must be in place when it returns.
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusLoggingIn);
  EXPECT_EQ(Manager()->GetAccount(), "tokenabc");
  EXPECT_EQ(Manager()->GetPassword(), kImPassword);
  ASSERT_EQ(im.logins.size(), 1u);
  EXPECT_EQ(im.logins[0].app_key, GetImAppKey());
  EXPECT_EQ(im.logins[0].account, "tokenabc");
  EXPECT_EQ(im.logins[0].password, "907381");

  // Built from the lower-cased account and ending in a slash, so subfolder names can be appended
  // directly.
  const std::string user_dir = DataDir() + "ZiDedaVevu/tokenabc/";
  EXPECT_EQ(nbase::WideToUTF8(UserDataDir()), user_dir);
  // Looks on disk, because DoLogin has to create the folders and not just work out their paths.
  for (const char* sub : {"image", "audio", "res"}) {
    EXPECT_TRUE(std::filesystem::is_directory(user_dir + sub)) << sub;
  }
  EXPECT_EQ(nbase::WideToUTF8(GetUserConfigDir()), user_dir);
  // The log file is named after the account and has no extension. From here on the log goes to
  // DataDir() + "ZiDedaVevu/TALVO/tokenabc".
  EXPECT_EQ(nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile()), DataDir() + "ZiDedaVevu/TALVO/tokenabc");
  EXPECT_EQ(LogFile::GetInstance()->GetLogLevel(), 2);
  // A file that cannot be read becomes an empty string, which then fails the search for the login
  // line below.
  const std::string account_log =
      nbase::ReadFileToString(DataDir() + "ZiDedaVevu/TALVO/tokenabc").value_or("");
  // The IM account is the session token: the line names it masked.
  EXPECT_NE(account_log.find("] -----****** login begin, v4.1.7.0-----\r\n"), std::string::npos);
  // This search alone would also pass on an empty log. Finding the masked line just before shows
  // that the log was really written.
  EXPECT_EQ(account_log.find("tokenabc"), std::string::npos);
  // The download cache keeps its files in the account's folder from now on.
  EXPECT_EQ(nbase::WideToUTF8(nim_comp::HttpService::GetInstance()->GetCacheDir()), user_dir + "demo_res/");
}

TEST(ImLoginTest, NothingIsCachedBeforeTheImLogin) {
  // The counterpart of the check above: until DoLogin supplies the account's folder, the cache has
  // no directory.
  EXPECT_EQ(nim_comp::HttpService::GetInstance()->GetCacheDir(), L"");
}

TEST(ImLoginTest, ALoginThatCannotStartFailsWithNoRoute) {
  FakeImClient im;
  UiRecorder ui;
  // Makes the fake refuse the call itself. No SDK answer will follow, so the failure has to be
  // reported by the login layer.
  im.login_starts = false;
  LoginCallback::DoLogin("tok", kImPassword);
  // Waits for the first callback, since the failure may reach the window through the UI loop and
  // not during DoLogin.
  ASSERT_TRUE(RunUntil([&] { return !ui.calls.empty(); }));
  EXPECT_EQ(ui.calls, std::vector<std::string>{"result 10010"});
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusIdle);
}

TEST(ImLoginTest, OnlyTheLastStepOpensTheLobbyAndStartsTheServices) {
  FakeImClient im;
  UiRecorder ui;
  LoginCallback::DoLogin("tok", kImPassword);
  // Steps 1 and 2 succeed and are logged, but neither may reach the window or take the account
  // lock.
  im.AnswerLogin(kResSuccess, 1);
  im.AnswerLogin(kResSuccess, 2);
  // An absence cannot be waited for, so the queued work is run instead, twice, to reach tasks
  // queued by the first round.
  Flush();
  Flush();
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_TRUE(Logged("OnLoginCallback: 1 - 200"));
  EXPECT_TRUE(Logged("OnLoginCallback: 2 - 200"));
  EXPECT_FALSE(Manager()->HoldsAccountLock());

  // One other client comes along with the final step. It should surface as "OnMultispotChange: 1 -
  // 1", the last number being the count of clients.
  nim::OtherClientPres other;
  other.client_type_ = 4;
  im.AnswerLogin(kResSuccess, 3, {other});
  ASSERT_TRUE(RunUntil([&] { return ui.calls.size() == 4; }));
  // The order matters: the lobby is shown before the login window is destroyed, so the program has
  // a window throughout the change.
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"hide", "result 200", "lobby", "destroy"}));
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusLoggedIn);
  EXPECT_TRUE(Manager()->HoldsAccountLock());
  EXPECT_TRUE(Logged("-----login end 200-----"));
  // The services in their order, then the other client of the account.
  const std::string log = LogText();
  // Offsets in the log stand for the order of the starts: audio first, then the team query, then
  // force push.
  const size_t audio = log.find("AudioManager::InitAudio " + DataDir() + "ZiDedaVevu/tok/");
  const size_t teams = log.find("TeamService::QueryAllTeamInfo");
  const size_t force_push = log.find("ForcePushManager::Load");
  ASSERT_NE(audio, std::string::npos);
  EXPECT_LT(audio, teams);
  EXPECT_LT(teams, force_push);
  // Waited for and not read from the copy above, because the notice may be logged after the window
  // callbacks are done.
  EXPECT_TRUE(RunUntil([] { return Logged("SessionListManager::OnMultispotChange: 1 - 1"); }));
}

TEST(ImLoginTest, AFailedLoginGoesBackToIdleWithItsCode) {
  // Each round has its own fake and recorder, so the call list starts empty and holds just that
  // round's result.
  for (int code : {302, 415, 417, 503}) {
    FakeImClient im;
    UiRecorder ui;
    LoginCallback::DoLogin("tok", kImPassword);
    im.AnswerLogin(code, 1);  // a failure counts at any step
    ASSERT_TRUE(RunUntil([&] { return !ui.calls.empty(); })) << code;
    EXPECT_EQ(ui.calls, std::vector<std::string>{"result " + std::to_string(code)});
    EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusIdle);
  }
  // Checked once after all four codes: a failed login must not leave the account locked.
  EXPECT_FALSE(Manager()->HoldsAccountLock());
}

TEST(ImLoginTest, ACancelledLoginThatSucceedsIsLoggedOutAndTheWindowReset) {
  FakeImClient im;
  UiRecorder ui;
  LoginCallback::DoLogin("tok", kImPassword);
  // Cancelling does not stop the SDK login. It marks the state, and the answer, when it comes,
  // decides what has to be undone.
  LoginCallback::CancelLogin();
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusCancelling);
  EXPECT_TRUE(Logged("-----login cancel begin-----"));
  im.AnswerLogin(kResSuccess);
  ASSERT_TRUE(RunUntil([&] { return im.logouts.size() == 1; }));
  // The SDK did log in, so it must be logged out again. kLogoutToLogin returns to the login window
  // where kLogoutQuit would end the program.
  EXPECT_EQ(im.logouts[0], kLogoutToLogin);
  // The window hears nothing until the logout is answered; otherwise the user could start a new
  // login while the old one is still being undone.
  EXPECT_TRUE(ui.calls.empty());
  im.AnswerLogout();
  ASSERT_TRUE(RunUntil([&] { return !ui.calls.empty(); }));
  // One "cancel" and no "result 200": the success of a cancelled login is not passed on.
  EXPECT_EQ(ui.calls, std::vector<std::string>{"cancel"});
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusIdle);
  EXPECT_TRUE(Logged("-----login cancel end-----"));
  EXPECT_FALSE(QuitRequested());
  // The unanswered-logout guard of that logout does not fire later.
  EXPECT_FALSE(RunUntil([] { return Logged("-----logout unanswered after 5000 ms-----"); },
                        std::chrono::milliseconds(5500)));
  // Asked again after 5500 ms, longer than the 5000 ms guard, since a guard left running would
  // have ended the program by now.
  EXPECT_FALSE(QuitRequested());
}

TEST(ImLoginTest, ACancelledLoginThatFailsResetsTheWindowAtOnce) {
  FakeImClient im;
  UiRecorder ui;
  LoginCallback::DoLogin("tok", kImPassword);
  LoginCallback::CancelLogin();
  // The login failed by itself, so there is nothing to log out. The window gets "cancel" at once
  // and is not shown the failure code.
  im.AnswerLogin(kResLinkFailed);
  ASSERT_TRUE(RunUntil([&] { return !ui.calls.empty(); }));
  EXPECT_EQ(ui.calls, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(im.logouts.empty());
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusIdle);
}

TEST(ImLoginTest, ALoginWhoseWindowNeverRegisteredIsLoggedOutAndEndsTheProgram) {
  FakeImClient im;
  // No UiRecorder here on purpose: with no callbacks registered, the login has no window to report
  // to.
  LoginCallback::DoLogin("tok", kImPassword);
  im.AnswerLogin(kResSuccess);
  ASSERT_TRUE(RunUntil([&] { return im.logouts.size() == 1; }));
  EXPECT_TRUE(Logged("login form has been closed"));
  // With no login window to return to, the logout is of the quitting kind, unlike the one after a
  // cancel.
  EXPECT_EQ(im.logouts[0], kLogoutQuit);
  im.AnswerLogout();
  EXPECT_TRUE(RunUntil(QuitRequested));
}

TEST(ReloginTest, SuccessBringsTheLinkBack) {
  FakeImClient im;
  UiRecorder ui;
  std::vector<bool> links;
  // The listener writes into links by reference, so it has to be unregistered before links goes
  // out of scope.
  auto unregister = nim_comp::NotifyCenter::GetInstance()->RegisterNotify(
      nim_comp::kNotifyLinkState, [&](const Json::Value& v) { links.push_back(v["link"].asBool()); });
  LoginCallback::ReLogin();
  // The fake merely counts the relogin. The result is built by hand below and passed to the
  // callback as the SDK would do.
  EXPECT_EQ(im.relogins, 1);
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusLoggingIn);
  nim::LoginRes res;
  res.res_code_ = kResSuccess;
  res.login_step_ = 3;
  LoginCallback::OnReLoginCallback(res);  // the notice; no relogin flag needed
  ASSERT_TRUE(RunUntil([] { return Manager()->GetLoginStatus() == kLoginStatusLoggedIn; }));
  // Comparing the whole vector also shows that the link was announced once and not repeated.
  EXPECT_EQ(links, std::vector<bool>{true});
  EXPECT_TRUE(ui.calls.empty()) << "a relogin never reaches the login window";
  EXPECT_TRUE(Logged("-----relogin end 200-----"));
  unregister();
}

TEST(ReloginTest, ALostLinkShowsTheReconnectWindow) {
  for (int code : {408, 415, 503, 10010}) {
    SCOPED_TRACE(code);
    // Set again in each round, because the one before left the status idle and the link down.
    // Without this, the wait for idle would be met before the result was handled.
    Manager()->SetLoginStatus(kLoginStatusLoggedIn);
    Manager()->SetLinkActive(true);
    nim::LoginRes res;
    res.res_code_ = code;
    res.login_step_ = 1;
    // Not retrying, so the window opens on the tip page; with true, 408 and 415 would show the
    // reconnecting page.
    res.retrying_ = false;
    LoginCallback::OnReLoginCallback(res);
    ASSERT_TRUE(RunUntil([] { return Manager()->GetLoginStatus() == kLoginStatusIdle; }));
    EXPECT_FALSE(Manager()->IsLinkActive());
    auto* form = nim_comp::WindowsManager::GetInstance()->GetWindow(L"LinkForm", L"LinkForm");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsVisible(form, L"link_tip_page"));
  }
}

TEST(ReloginTest, AnyOtherCodeShowsTheNetworkBoxAndRestartsWithThatCode) {
  FakeImClient im;
  LoggedIn(im);
  nim::LoginRes res;
  // 417 is not one of the lost-link codes of the test above (408, 415, 503, 10010), so it leads to
  // the box instead of the reconnect window.
  res.res_code_ = 417;
  res.retrying_ = false;
  LoginCallback::OnReLoginCallback(res);
  ASSERT_TRUE(RunUntil([] { return NewestBox() != nullptr; }));
  ExpectBox(NewestBox(), L"本地网络错误，请检查本地网络。");
  // The box alone changes nothing. The restart begins when it is answered.
  EXPECT_FALSE(QuitRequested());
  AnswerBox(NewestBox());
  ASSERT_TRUE(RunUntil(QuitRequested));
  // The restart hands its facts on through the run-time arguments: that it is one, why, and whose
  // number to use.
  EXPECT_EQ(Arg(L"Restart"), L"true");
  EXPECT_EQ(Arg(L"ExitWhy"), L"417");
  EXPECT_EQ(Arg(L"Account"), L"13800000001") << "the mobile number, not the IM account";
  EXPECT_TRUE(im.logouts.empty()) << "a restart to the login window does not log out";
  // The log line gives DoLogout's two arguments as numbers; DoLogout(false, kLogoutQuit), for
  // instance, reads "0 3".
  EXPECT_TRUE(Logged("DoLogout: 0 1"));
}

TEST(KickoutTest, TheBoxThenARestartSayingWhyWithTheMobileNumber) {
  FakeImClient im;
  LoggedIn(im);
  // The lobby is opened so that the test has a registered window whose destruction it can check at
  // the end.
  ShowMainForm(kMainFormClassName);
  ASSERT_NE(Lobby(), nullptr);
  nim::KickoutRes res;
  res.client_type_ = 4;
  res.kick_reason_ = 1;
  LoginCallback::OnKickoutCallback(res);
  // Read without a wait, as is the box: the kick-out is handled inside the callback.
  EXPECT_TRUE(Logged("OnKickoutCallback: 4 - 1"));
  ExpectBox(NewestBox(), L"您正在使用另一台设备登录此账号！");
  AnswerBox(NewestBox());
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(Arg(L"Restart"), L"true");
  // The 2 is the logout kind, as in "DoLogout: 1 2" below. It is neither the kick reason (1) nor
  // the client type (4) given above.
  EXPECT_EQ(Arg(L"ExitWhy"), L"2");
  EXPECT_EQ(Arg(L"Account"), L"13800000001");
  EXPECT_TRUE(im.logouts.empty()) << "the SDK has already dropped the login";
  EXPECT_EQ(Lobby(), nullptr) << "every registered window is destroyed";
  EXPECT_TRUE(nim_comp::WindowsManager::GetInstance()->IsClosed());
  EXPECT_TRUE(Logged("DoLogout: 1 2"));
}

TEST(LogoutTest, LoggedInTheSdkLogsOutOnceAndItsAnswerEndsTheProgram) {
  FakeImClient im;
  LoggedIn(im);
  ShowMainForm(kMainFormClassName);
  LoginCallback::DoLogout(false, kLogoutQuit);
  // The status changes and the lobby goes during the call, before the SDK has answered, so the
  // user has no window left to act in.
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusLoggingOut);
  EXPECT_EQ(Lobby(), nullptr);
  LoginCallback::DoLogout(false, kLogoutQuit);  // a second road while one runs: nothing
  // The vector has one entry although DoLogout ran twice, because the second call found the status
  // already at logging out.
  ASSERT_EQ(im.logouts, std::vector<int>{kLogoutQuit});
  EXPECT_TRUE(Logged("-----logout begin 3-----"));
  // The program has to outlive this point: it ends on the SDK's answer, not on the request.
  EXPECT_FALSE(QuitRequested());
  im.AnswerLogout(200);
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_TRUE(Logged("OnLogoutCallback: 200"));
  EXPECT_TRUE(Logged("-----logout end-----"));
  // The force-push store is saved before the account's last line.
  const std::string log = LogText();
  // Saving has to come before the account's closing line, so the offset of the save must be the
  // smaller one.
  const size_t saved = log.find("] ForcePushManager::Save: ");
  ASSERT_NE(saved, std::string::npos);
  EXPECT_LT(saved, log.find("-----****** account logout-----"));
  EXPECT_TRUE(Logged("-----****** account logout-----"));
  EXPECT_EQ(LogText().find("tokenabc"), std::string::npos);
  // A plain quit sets no restart argument, in contrast to the kick-out and the network box.
  EXPECT_TRUE(Arg(L"Restart").empty());
}

TEST(LogoutTest, ClosingTheLobbyTakesTheRoad) {
  FakeImClient im;
  LoggedIn(im);
  ShowMainForm(kMainFormClassName);
  ASSERT_NE(Lobby(), nullptr);
  // Closing the window is enough to start the logout. The SDK call is waited for because it may
  // follow the close through the UI loop.
  Lobby()->Close(0);
  ASSERT_TRUE(RunUntil([&] { return im.logouts.size() == 1; }));
  EXPECT_EQ(im.logouts[0], kLogoutQuit);
  im.AnswerLogout();
  EXPECT_TRUE(RunUntil(QuitRequested));
}

TEST(LogoutTest, AShownLobbyIsRaisedNotMadeAgain) {
  ShowMainForm(kMainFormClassName);
  nim_comp::WindowEx* first = Lobby();
  ASSERT_NE(first, nullptr);
  // Minimized first, so that the second ShowMainForm has something visible to undo. The same
  // pointer and a count of one show that no second lobby was made.
  first->Minimize();
  ShowMainForm(kMainFormClassName);
  EXPECT_EQ(Lobby(), first);
  EXPECT_FALSE(first->IsMinimized());
  EXPECT_EQ(nim_comp::WindowsManager::GetInstance()->GetAllWindows().size(), 1u);
}

TEST(LogoutTest, ALogoutTheSdkNeverAnswersEndsTheProgramAfterFiveSeconds) {
  FakeImClient im;
  LoggedIn(im);
  // Started before DoLogout, so the whole wait is measured. The lower bound of 4900 ms allows 100
  // ms of slack under the 5000 ms guard, and the wait gives up after eight seconds.
  const auto start = std::chrono::steady_clock::now();
  LoginCallback::DoLogout(false, kLogoutQuit);
  ASSERT_EQ(im.logouts.size(), 1u);
  ASSERT_TRUE(RunUntil(QuitRequested, std::chrono::seconds(8)));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_TRUE(Logged("-----logout unanswered after 5000 ms-----"));
  // An answer after the wait gave up changes nothing.
  im.AnswerLogout(200);
  // Runs whatever the late answer may have queued before the log is searched for its traces.
  Flush();
  EXPECT_FALSE(Logged("OnLogoutCallback: 200"));
  // The first and the last match are at the same offset, so the closing line was not written a
  // second time.
  EXPECT_EQ(LogText().find("account logout-----"), LogText().rfind("account logout-----"));
}

TEST(LogoutTest, NobodyLoggedInEndsWithoutTheSdk) {
  FakeImClient im;
  LoginCallback::DoLogout(false, kLogoutQuit);
  // No login was made, so there is no SDK answer to wait for and the program may end directly.
  EXPECT_TRUE(im.logouts.empty());
  EXPECT_TRUE(RunUntil(QuitRequested));
  EXPECT_TRUE(Logged("DoLogout: 0 3"));
}

TEST(LogoutTest, AfterALostLinkTheRoadDoesNotWaitForTheSdk) {
  FakeImClient im;
  LoggedIn(im);
  nim::LoginRes res;
  res.res_code_ = kResNoRoute;
  LoginCallback::OnReLoginCallback(res);
  // The lost link has to bring the status back to idle first. DoLogout goes by that status, and
  // still logged in it would call the SDK and wait for its answer.
  ASSERT_TRUE(RunUntil([] { return Manager()->GetLoginStatus() == kLoginStatusIdle; }));
  LoginCallback::DoLogout(false, kLogoutQuit);
  EXPECT_TRUE(im.logouts.empty());
  EXPECT_TRUE(RunUntil(QuitRequested));
}

TEST(LogoutTest, ResultsThatArriveWhileLoggingOutAreDropped) {
  FakeImClient im;
  UiRecorder ui;
  LoginCallback::DoLogin("tok", kImPassword);
  // The logout begins with the login still unanswered, so the status is logging out by the time
  // the two results below come in.
  LoginCallback::DoLogout(false, kLogoutQuit);
  im.AnswerLogin(kResSuccess);
  nim::LoginRes relogin;
  // After a normal login this code opens the network box and then restarts. Here it must do
  // neither.
  relogin.res_code_ = 417;
  LoginCallback::OnReLoginCallback(relogin);
  Flush();
  Flush();
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(NewestBox(), nullptr) << "no network box, so no restart";
  // The dropped results must not move the status either: a success taken here would turn a running
  // logout into a login.
  EXPECT_EQ(Manager()->GetLoginStatus(), kLoginStatusLoggingOut);
  EXPECT_TRUE(Arg(L"Restart").empty());
  EXPECT_TRUE(Logged("login result 200 ignored: logging out"));
}

TEST(NoticeTest, DisconnectPublishesTheLostLink) {
  std::vector<bool> links;
  auto unregister = nim_comp::NotifyCenter::GetInstance()->RegisterNotify(
      nim_comp::kNotifyLinkState, [&](const Json::Value& v) { links.push_back(v["link"].asBool()); });
  // Called directly and checked without a wait: the notice goes out and the link state changes
  // inside the callback.
  LoginCallback::OnDisconnectCallback();
  EXPECT_EQ(links, std::vector<bool>{false});
  EXPECT_FALSE(Manager()->IsLinkActive());
  EXPECT_TRUE(Logged("OnDisconnectCallback"));
  unregister();
}

TEST(NoticeTest, MultiDeviceNoticesReachTheSessionListManager) {
  nim::MultiSpotLoginRes res;
  // Type 2 is passed on as 1 and type 1 as 0, followed by the number of clients: two clients of
  // type 2 give "1 - 2".
  res.notify_type_ = 2;
  res.other_clients_.resize(2);
  LoginCallback::OnMultispotLoginCallback(res);
  EXPECT_TRUE(Logged("OnMultispotLoginCallback: 2 - 2"));
  EXPECT_TRUE(RunUntil([] { return Logged("SessionListManager::OnMultispotChange: 1 - 2"); }));
  res.notify_type_ = 1;
  res.other_clients_.resize(1);
  LoginCallback::OnMultispotLoginCallback(res);
  EXPECT_TRUE(RunUntil([] { return Logged("SessionListManager::OnMultispotChange: 0 - 1"); }));
  // A notice that names no client is not passed on. Had it been, the log would contain "0 - 0".
  res.other_clients_.clear();
  LoginCallback::OnMultispotLoginCallback(res);
  Flush();
  EXPECT_EQ(LogText().find("OnMultispotChange: 0 - 0"), std::string::npos);

  nim::KickOtherRes kicked;
  // Code 200 passes the kicked devices on, and the log shows their count.
  kicked.res_code_ = 200;
  kicked.device_ids_ = {"d1"};
  LoginCallback::OnKickOtherClientCallback(kicked);
  EXPECT_TRUE(Logged("SessionListManager::OnMultispotKickout: 1"));
  // The same device list with another code is ignored. Equal first and last offsets show that the
  // earlier line was not repeated.
  kicked.res_code_ = 500;
  LoginCallback::OnKickOtherClientCallback(kicked);
  EXPECT_EQ(LogText().find("OnMultispotKickout: 1"), LogText().rfind("OnMultispotKickout: 1"));
}

}  // namespace
