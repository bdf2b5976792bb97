// The login window of the real program against the real service: the input checks, the
// server's refusals, the SMS code the server asks for, an unknown number, a service that is
// down, and the termination signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <vector>

#include "e2e/login/login_e2e_support.h"

namespace login_e2e {
namespace {

using talvo_test::ServiceFixture;

// Types good and bad input into the login window and checks its answer: a tip in the window, a
// toast, a message box or a change in the controls. None of these tests reaches the lobby, so most
// also check that the window is ready for another try or that no login was recorded. Fill lets one
// running program go through a table of cases by emptying an edit before typing, where Type alone
// would add to the text of the case before. The test with the stopped service starts its own
// service and program, so the suite's shared service keeps running.
class LoginWindowE2eTest : public LoginE2eTest {
 protected:
  // Empties an edit and types `text` into it.
  ::testing::AssertionResult Fill(const std::string& name, const std::string& text) {
    auto cleared = driver().PressKeys({kLogin, name}, {"Ctrl+A", "Backspace"});
    // One return serves two cases: a failed clearing is passed on, and with an empty text the
    // cleared edit is already the wanted result.
    if (!cleared || text.empty()) return cleared;
    return Type(name, text);
  }
};

TEST_F(LoginWindowE2eTest, InputChecksShowTheirTextsAndSendNothing) {
  StartAtLoginWindow();
  const struct {
    const char* mode;  // the option of the panel
    const char* account_edit;
    const char* second_edit;
    // These are std::string, unlike the members above, so that the trace text can be joined with +
    // from c.tip.
    std::string account, second, tip;
  } cases[] = {
      {"op_pwd_login", "pwdLogin_username", "password", "", "talvo123", "帐号为空"},
      {"op_pwd_login", "pwdLogin_username", "password", "13800000001", "", "密码为空"},
      {"op_pwd_login", "pwdLogin_username", "password", "13800000001", "   ", "密码为空"},
      {"op_simcode_login", "simCodeLogin_username", "simCodeLogin_simcode", "", "1234", "帐号为空"},
      {"op_simcode_login", "simCodeLogin_username", "simCodeLogin_simcode", "13800000001", "", "验证码为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip + " in " + c.mode);
    // Picked anew for each row because the table changes from the password panel to the SMS panel.
    // Each row leaves one field blank, so its tip can be traced to that field; three spaces as the
    // password count as blank.
    ASSERT_TRUE(Click(c.mode));
    ASSERT_TRUE(Fill(c.account_edit, c.account));
    ASSERT_TRUE(Fill(c.second_edit, c.second));
    ASSERT_TRUE(Click("btn_login"));
    EXPECT_TRUE(TipShows(c.tip));
    // The login button gives way while a login is under way, so seeing it at once means that none
    // was started.
    EXPECT_TRUE(Control("btn_login")->visible) << "nothing was sent";
  }
  // A refusal from the server brings a toast, as the next test shows, so an empty list also speaks
  // for no request having been made.
  EXPECT_TRUE(driver().Toasts().empty());
  // Chinese in the password goes at once, with its warning.
  ASSERT_TRUE(Click("op_pwd_login"));
  // Only the Chinese characters are taken out: "ab密码" becomes "ab". The table ended on the SMS
  // panel, hence the click back before this.
  ASSERT_TRUE(Fill("password", "ab密码"));
  EXPECT_EQ(Control("password")->text, "ab");
  EXPECT_TRUE(TipShows("密码不能含有中文字符"));
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
}

TEST_F(LoginWindowE2eTest, RefusedLoginsShowTheServersToastAndItsText) {
  StartAtLoginWindow();
  const struct {
    const char* mobile;
    const char* password;
    const char* toast;
    const char* tip;
  } cases[] = {
      {"13800000001", "wrong-password", "US0002", "账号或者密码错误"},
      {"13800000005", ServiceFixture::kDemoPassword, "US0010", "该用户已被冻结"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mobile);
    // The first row has a known account with a wrong password, the second the right password for a
    // frozen account, so each refusal has a single cause.
    ASSERT_TRUE(Fill("pwdLogin_username", c.mobile));
    ASSERT_TRUE(Fill("password", c.password));
    ASSERT_TRUE(Click("btn_login"));
    EXPECT_TRUE(driver().WaitForToast(c.toast));
    EXPECT_TRUE(TipShows(c.tip));
    EXPECT_TRUE(Idle());
  }
  EXPECT_TRUE(Remembered().empty());
  // Comes after Remembered(), which opens a database only if there is one; a load that created the
  // file would make this check fail.
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "app_login_data.db"))
      << "the login records are made by the first login they keep";
}

TEST_F(LoginWindowE2eTest, AnAskedSmsCodeOpensItsBoxAndAnEmptyCodeShowsTheMessageBox) {
  StartAtLoginWindow();
  ASSERT_TRUE(Type("pwdLogin_username", "13800000002"));
  ASSERT_TRUE(Type("password", ServiceFixture::kDemoPassword));
  ASSERT_TRUE(Click("btn_login"));
  ASSERT_TRUE(driver().WaitForVisible({kLogin, "pwdLoginSimBox"}, true));
  // The code is requested at once and the button counts down once the server sent it.
  EXPECT_FALSE(service_->WaitForSmsCode("13800000002").empty());
  // The size check comes first because size() - 2 would wrap around on a shorter text; it also
  // asks for something before the unit. "59 s" has size 4, and its last two characters are " s".
  EXPECT_TRUE(driver().WaitForControl(
      {kLogin, "pwdLogin_btn_send_sim_code"},
      [](const auto& c) { return !c.enabled && c.text.size() > 2 && c.text.substr(c.text.size() - 2) == " s"; },
      "the countdown"));
  EXPECT_TRUE(Control("pwdLogin_simcode")->focused);

  // The second click finds the code box open but empty, which brings a message box instead of the
  // tip used by the other input checks.
  ASSERT_TRUE(Click("btn_login"));
  ASSERT_TRUE(driver().WaitForMsgBox("短信验证码为空"));
  EXPECT_EQ(driver().MsgBox()->title, "提示");
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForWindowGone(talvo_test::TalvoDriver::kMsgBoxClass));
  EXPECT_TRUE(Control("btn_login")->visible);
}

TEST_F(LoginWindowE2eTest, AnUnknownNumberGetsNoCodeAndNothingIsRemembered) {
  StartAtLoginWindow();
  ASSERT_TRUE(Click("op_simcode_login"));
  ASSERT_TRUE(Type("simCodeLogin_username", "13900000000"));
  ASSERT_TRUE(Click("simCodeLogin_btn_send_sim_code"));
  EXPECT_TRUE(TipShows("账号不存在"));
  // The button must be usable again and, by the next check, carry its first caption: a number that
  // got no code starts no countdown.
  EXPECT_TRUE(driver().WaitForEnabled({kLogin, "simCodeLogin_btn_send_sim_code"}, true));
  EXPECT_EQ(Control("simCodeLogin_btn_send_sim_code")->text, "发送验证码");
  EXPECT_TRUE(Remembered().empty());
}

TEST_F(LoginWindowE2eTest, AServiceDownAtTheFirstRequestLeavesTheWindowIdle) {
  ServiceFixture stopped;
  ASSERT_TRUE(stopped.Start()) << stopped.error();
  talvo_test::DrivenTalvo talvo(&stopped);
  const pid_t pid = talvo.Start();
  ASSERT_TRUE(talvo.driver().WaitForWindow(kLogin));
  // Stopped only after the login window is up, so the program has started normally and its first
  // login request is what meets the dead service.
  stopped.Stop();
  ASSERT_TRUE(talvo.driver().Type({kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile));
  ASSERT_TRUE(talvo.driver().Type({kLogin, "password"}, ServiceFixture::kDemoPassword));
  ASSERT_TRUE(talvo.driver().Click({kLogin, "btn_login"}));
  EXPECT_TRUE(talvo.driver().WaitForToast("服务器连接失败", std::chrono::seconds(30)));
  // Waits for the button here because Idle() watches the window of talvo_, not that of this
  // program.
  EXPECT_TRUE(talvo.driver().WaitForControl(
      {kLogin, "btn_login"}, [](const auto& c) { return c.visible; }, "idle"));
  ASSERT_TRUE(talvo.driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
}

TEST_F(LoginWindowE2eTest, TheTerminationSignalAtTheLoginWindowEndsWithCodeZero) {
  StartAtLoginWindow();
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  // The accounts' log files begin with the IM login, and nobody has logged in here, so the line is
  // looked for in the program's output. It is read after the exit, when the output is complete.
  EXPECT_NE(talvo_.launcher().Output().find("DoLogout: 0 3"), std::string::npos);
}

}  // namespace
}  // namespace login_e2e
