// Logging in through the real program to the lobby against the real service, by each of the
// three ways, the remembered login of the next start, and leaving the lobby.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>

#include "e2e/app/virtual_x_server.h"
#include "e2e/login/login_e2e_support.h"
#include "login/db/login_db.h"
#include "wait_until.h"

namespace login_e2e {
namespace {

using talvo_test::ServiceFixture;

using LobbyE2eTest = LoginE2eTest;

// Runs whole logins from the typed input to the lobby and checks each from several sides: the
// windows, the service's count of online IM clients, and the files and output the program leaves.
// The tests use the shared fixture under another name, so the service lives as long as the suite
// while talvo_ is new for each test. The fixture's helpers work on talvo_ only; tests that start a
// DrivenTalvo of their own call its driver directly. Files are read from the program's data
// folder, sometimes while it still runs, so a window or log line must first show that the step is
// done.
TEST_F(LobbyE2eTest, APasswordLoginReachesTheLobbyAndClosingItLogsOut) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin(ServiceFixture::kDemoMobile));
  ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  EXPECT_TRUE(OnlineAtService(ServiceFixture::kDemoMobile, 1));
  EXPECT_NE(GlobalConfig().find("UserID=13800000001"), std::string::npos) << GlobalConfig();
  EXPECT_EQ(GlobalConfig().find("LTIME="), std::string::npos) << "no SMS code was asked";
  ASSERT_TRUE(driver().CloseWindow(kLobby));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  EXPECT_TRUE(OnlineAtService(ServiceFixture::kDemoMobile, 0)) << "logged out at the service";
}

// As the README's run command runs the program on a machine without a display.
TEST_F(LobbyE2eTest, OnAVirtualXServerTheLoginReachesTheLobbyToo) {
  talvo_test::DrivenTalvo talvo(service_);
  talvo_test::VirtualXServer x;  // ends before the program's launcher
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (set-up installs it)";
  // The display is known only once the X server is up, and both variables must be set before
  // Start(), which launches the program with them.
  talvo.launcher().SetEnv("DISPLAY", x.display());
  talvo.launcher().SetEnv("QT_QPA_PLATFORM", "xcb");
  const pid_t pid = talvo.Start();
  talvo_test::TalvoDriver& d = talvo.driver();
  ASSERT_TRUE(d.WaitForWindow(kLogin)) << talvo.launcher().Output();
  ASSERT_TRUE(d.Type({kLogin, "pwdLogin_username"}, "13800000012"));
  ASSERT_TRUE(d.Type({kLogin, "password"}, ServiceFixture::kDemoPassword));
  ASSERT_TRUE(d.Click({kLogin, "btn_login"}));
  ASSERT_TRUE(d.WaitForWindow(kLobby)) << talvo.launcher().Output();
  EXPECT_TRUE(d.WaitForWindowGone(kLogin));
  // This helper still fits a program other than talvo_, since it asks the shared service by
  // account.
  EXPECT_TRUE(OnlineAtService("13800000012", 1));
  ASSERT_TRUE(d.CloseWindow(kLobby));
  EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
}

TEST_F(LobbyE2eTest, TheCodeTheServerAsksForLogsInAndTheTimeIsKept) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin("13800000002"));
  ASSERT_TRUE(driver().WaitForVisible({kLogin, "pwdLoginSimBox"}, true));
  // The code is taken from the service, standing in for the user's phone. The length check after
  // it also stops the test when no code came.
  const std::string code = service_->WaitForSmsCode("13800000002");
  ASSERT_EQ(code.size(), 4u);
  ASSERT_TRUE(Type("pwdLogin_simcode", code));
  // Return in the code edit has to send the login just as the button does.
  ASSERT_TRUE(driver().PressKeys({kLogin, "pwdLogin_simcode"}, {"Return"}));
  ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  const std::string config = GlobalConfig();
  // Checks only the shape of the stored time, date and time of day down to the second, as its
  // value differs on each run.
  EXPECT_TRUE(std::regex_search(config, std::regex(R"(LTIME=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << config;
  EXPECT_TRUE(OnlineAtService("13800000002", 1));
  // The box "remember" was not ticked, yet the account is recorded; the tick decides about the
  // password, as the next-start test shows. The size is asserted first so that index 0 exists.
  ASSERT_EQ(Remembered().size(), 1u);
  EXPECT_EQ(Remembered()[0].uid, "13800000002");
  ASSERT_TRUE(driver().CloseWindow(kLobby));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  // Logged before the account's log file was named: on standard output only.
  EXPECT_NE(talvo_.launcher().Output().find("Login verify done, save time: "), std::string::npos);
}

TEST_F(LobbyE2eTest, SmsCodeLoginsWithTheSentCodeAndTheDemoCodeLeaveTheRecordsAlone) {
  for (const bool demo : {false, true}) {
    SCOPED_TRACE(demo ? "demo code" : "sent code");
    // A new program for each pass gives it its own folders, so a record left by one pass cannot
    // show up in the other.
    talvo_test::DrivenTalvo talvo(service_);
    const pid_t pid = talvo.Start();
    talvo_test::TalvoDriver& d = talvo.driver();
    ASSERT_TRUE(d.WaitForWindow(kLogin));
    ASSERT_TRUE(d.Click({kLogin, "op_simcode_login"}));
    ASSERT_TRUE(d.Type({kLogin, "simCodeLogin_username"}, "13800000003"));
    // This code works without a press on the send button; the other pass replaces it with the one
    // the service sent.
    std::string code = "2580";
    if (!demo) {
      ASSERT_TRUE(d.Click({kLogin, "simCodeLogin_btn_send_sim_code"}));
      code = service_->WaitForSmsCode("13800000003");
      ASSERT_EQ(code.size(), 4u);
    }
    ASSERT_TRUE(d.Type({kLogin, "simCodeLogin_simcode"}, code));
    ASSERT_TRUE(d.Click({kLogin, "btn_login"}));
    ASSERT_TRUE(d.WaitForWindow(kLobby)) << talvo.launcher().Output();
    EXPECT_TRUE(d.WaitForWindowGone(kLogin));
    nim_comp::LoginDB db;
    std::vector<LoginData> records;
    // Read here rather than through Remembered(), which looks in the folder of talvo_. If the load
    // fails, records stays empty, so a database that was never made passes like one without
    // entries.
    if (db.LoadFromFolder(talvo.launcher().root() + "/data/ZiDedaVevu/")) db.QueryAll(records);
    EXPECT_TRUE(records.empty()) << "an SMS-code login is not remembered";
    ASSERT_TRUE(d.CloseWindow(kLobby));
    EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
  }
}

TEST_F(LobbyE2eTest, TheNextStartFillsTheRememberedLogin) {
  // Remembered with its password: everything filled, the box ticked.
  StartAtLoginWindow();
  // Both later starts use the same talvo_ and therefore the same data folder, which is what
  // carries the login over. Each exit is asserted before the next start, because
  // StartAtLoginWindow overwrites pid_.
  ASSERT_TRUE(PasswordLogin(ServiceFixture::kDemoMobile, ServiceFixture::kDemoPassword, true));
  ASSERT_TRUE(InLobby());
  ASSERT_TRUE(driver().CloseWindow(kLobby));
  ASSERT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  StartAtLoginWindow();
  EXPECT_EQ(Control("pwdLogin_username")->text, ServiceFixture::kDemoMobile);
  // The number is filled into the SMS panel as well, although the login was made on the password
  // panel.
  EXPECT_EQ(Control("simCodeLogin_username")->text, ServiceFixture::kDemoMobile);
  EXPECT_EQ(Control("password")->text, ServiceFixture::kDemoPassword);
  EXPECT_TRUE(Control("remember")->checked);

  // Logged in again without "remember": only the number next time.
  ASSERT_TRUE(Click("remember"));
  // The click before this one took away the tick found at the start. Nothing is typed, so this
  // also shows that the filled-in number and password are good for a login.
  ASSERT_TRUE(Click("btn_login"));
  ASSERT_TRUE(InLobby());
  ASSERT_TRUE(driver().CloseWindow(kLobby));
  ASSERT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  StartAtLoginWindow();
  EXPECT_EQ(Control("pwdLogin_username")->text, ServiceFixture::kDemoMobile);
  EXPECT_EQ(Control("password")->text, "");
  EXPECT_FALSE(Control("remember")->checked);
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
}

TEST_F(LobbyE2eTest, TheTerminationSignalInTheLobbyLogsOutAndEndsWithCodeZero) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin("13800000003"));
  ASSERT_TRUE(InLobby());
  // Waits for the client to be online first; otherwise the count of 0 at the end could mean that
  // it had never arrived.
  ASSERT_TRUE(OnlineAtService("13800000003", 1));
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  // The process has ended, so its log is complete and a single look is enough.
  EXPECT_TRUE(AccountLogged("-----logout begin 3-----"));
  EXPECT_TRUE(OnlineAtService("13800000003", 0));
}

TEST_F(LobbyE2eTest, RefusedImLoginsShowTheirTexts) {
  StartAtLoginWindow();
  const struct {
    const char* code;
    const char* tip;
  } cases[] = {
      {"302", "用户名或密码错误，请重新输入"},
      {"415", "网络出现问题，请确认网络连接"},
      {"417", "你在其他设备上登录过，请重新登录"},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Set before each click, since the refusal must wait at the service when the IM login arrives.
    // The password itself is right, so the login gets past the account check and fails only at the
    // IM step.
    ASSERT_EQ(service_->Ctl({"refuse", "13800000006", c.code}), 0);
    if (first) {
      ASSERT_TRUE(PasswordLogin("13800000006"));
      first = false;
    } else {
      // The edits keep their text after a refusal, so later passes only click again.
      ASSERT_TRUE(Click("btn_login"));
    }
    EXPECT_TRUE(TipShows(c.tip)) << talvo_.launcher().Output();
    // The login button must be back before the next pass can click it.
    EXPECT_TRUE(Idle());
  }
  EXPECT_TRUE(OnlineAtService("13800000006", 0));
}

TEST_F(LobbyE2eTest, CancelDuringADelayedImLoginLeavesTheWindowIdleAndLoggedOut) {
  StartAtLoginWindow();
  // Holds back the answer to the IM login, which leaves time to press cancel while the program is
  // still waiting.
  ASSERT_EQ(service_->Ctl({"delay", "13800000007", "3000"}), 0);
  ASSERT_TRUE(PasswordLogin("13800000007"));
  // The requests are done and the IM login waits for its answer.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return AccountLogged("login begin, v4.1.7.0-----"); }));
  ASSERT_TRUE(Click("btn_cancel"));
  EXPECT_TRUE(Idle());
  // The window can be idle before the cancel has finished in the background, so the log line is
  // waited for before the service and the windows are checked.
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return AccountLogged("-----login cancel end-----"); }));
  EXPECT_TRUE(OnlineAtService("13800000007", 0));
  EXPECT_TRUE(driver().Window(kLogin)) << "still at the login window";
  EXPECT_FALSE(driver().Window(kLobby));
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
}

}  // namespace
}  // namespace login_e2e
