// The driver in the real program, against a real service: the login window as it stands is
// found, typed into, clicked and closed with real input, and the driver follows the program
// through a restart. What the window does with its input is the login flow's to test; here
// the point is that the driver reaches it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/driven_talvo.h"
#include "e2e/service_fixture.h"

namespace {

using talvo_test::ControlInfo;
using talvo_test::DrivenTalvo;
using talvo_test::ServiceFixture;
using talvo_test::TalvoDriver;

constexpr char kLogin[] = "LoginForm";

class LoginWindowDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new ServiceFixture;
    ASSERT_TRUE(service_->Start()) << service_->error();
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  // Starts the program and waits for its login window.
  void StartAtLoginWindow(const std::vector<std::string>& args = {}) {
    pid_ = talvo_.Start(args);
    ASSERT_TRUE(driver().WaitForWindow(kLogin)) << talvo_.launcher().Output();
  }
  TalvoDriver& driver() { return talvo_.driver(); }
  std::optional<ControlInfo> Control(const std::string& name) { return driver().Control({kLogin, name}); }

  static ServiceFixture* service_;
  DrivenTalvo talvo_{service_};
  pid_t pid_ = 0;
};

ServiceFixture* LoginWindowDriverTest::service_ = nullptr;

TEST_F(LoginWindowDriverTest, FindsTheLoginWindowAndTypesIntoItsEdits) {
  StartAtLoginWindow();
  EXPECT_EQ(driver().Pid(), pid_);
  const auto window = driver().Window(kLogin);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "登录");
  EXPECT_GT(window->rect.width, 0);
  const auto shown = driver().ShownWindows();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& w) { return w.class_name == kLogin; }));

  EXPECT_EQ(Control("version")->text, "v4.1.7.0");
  EXPECT_EQ(Control("btn_login")->type, "Button");

  ASSERT_TRUE(driver().Type({kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile));
  ASSERT_TRUE(driver().Type({kLogin, "password"}, ServiceFixture::kDemoPassword));
  EXPECT_EQ(Control("pwdLogin_username")->text, ServiceFixture::kDemoMobile);
  EXPECT_EQ(Control("password")->text, ServiceFixture::kDemoPassword);
  EXPECT_TRUE(Control("password")->focused);

  // Keys into an edit: select all and delete, then type again.
  ASSERT_TRUE(driver().PressKeys({kLogin, "pwdLogin_username"}, {"Ctrl+A", "Backspace"}));
  EXPECT_EQ(Control("pwdLogin_username")->text, "");
  ASSERT_TRUE(driver().Type({kLogin, "pwdLogin_username"}, "13800000002"));
  EXPECT_EQ(Control("pwdLogin_username")->text, "13800000002");
}

TEST_F(LoginWindowDriverTest, TogglesTheModeOptionsAndTheRememberBox) {
  StartAtLoginWindow();
  EXPECT_TRUE(Control("op_pwd_login")->checked);
  EXPECT_FALSE(Control("op_simcode_login")->checked);
  ASSERT_TRUE(driver().Click({kLogin, "op_simcode_login"}));
  EXPECT_TRUE(Control("op_simcode_login")->checked);
  EXPECT_FALSE(Control("op_pwd_login")->checked);
  ASSERT_TRUE(driver().Click({kLogin, "op_pwd_login"}));
  EXPECT_TRUE(Control("op_pwd_login")->checked);

  const bool remembered = Control("remember")->checked;
  for (bool checked : {!remembered, remembered}) {
    ASSERT_TRUE(driver().Click({kLogin, "remember"}));
    EXPECT_EQ(Control("remember")->checked, checked);
  }
}

TEST_F(LoginWindowDriverTest, ChoosesTheApiHostByItsText) {
  StartAtLoginWindow();
  const auto combo = Control("combo_api");
  ASSERT_TRUE(combo);
  EXPECT_THAT(combo->items, ::testing::UnorderedElementsAre("测试服务器", "预发布服务器", "正式服务器"));

  // Chosen by text, whatever the order of the items. A choice restarts the program, and the
  // driver follows it.
  ASSERT_TRUE(driver().SelectItem({kLogin, "combo_api"}, "预发布服务器"));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  const std::optional<pid_t> second = driver().WaitForProgram(pid_);
  ASSERT_TRUE(second) << driver().last_error() << "\n" << talvo_.launcher().Output();
  ASSERT_TRUE(driver().WaitForWindow(kLogin));
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(*second, 0));
}

TEST_F(LoginWindowDriverTest, LoginWithEmptyFieldsKeepsTheWindow) {
  StartAtLoginWindow();
  ASSERT_TRUE(driver().Click({kLogin, "btn_login"}));
  // Whatever the window says about it (a tip or a toast), it stays for another try.
  ASSERT_TRUE(driver().WaitForWindow(kLogin));
  const auto tip = Control("login_error_tip");
  ASSERT_TRUE(tip);
  if (tip->visible) {
    EXPECT_FALSE(tip->text.empty());
  }
  for (const std::string& toast : driver().Toasts()) EXPECT_FALSE(toast.empty());
}

TEST_F(LoginWindowDriverTest, EachWayOfClosingTheWindowEndsTheProgramWithCodeZero) {
  const struct {
    const char* way;
    std::function<::testing::AssertionResult(TalvoDriver&)> close;
  } ways[] = {
      {"window system", [](TalvoDriver& d) { return d.CloseWindow(kLogin); }},
      {"close box", [](TalvoDriver& d) { return d.Click({kLogin, "closebtn"}); }},
      {"Escape", [](TalvoDriver& d) { return d.PressKeys({kLogin, ""}, {"Escape"}); }},
  };
  for (const auto& w : ways) {
    DrivenTalvo talvo(service_);
    const pid_t pid = talvo.Start();
    ASSERT_TRUE(talvo.driver().WaitForWindow(kLogin)) << w.way << "\n" << talvo.launcher().Output();
    ASSERT_TRUE(w.close(talvo.driver())) << w.way;
    EXPECT_TRUE(talvo.WaitForExitCode(pid, 0)) << w.way;
    EXPECT_TRUE(talvo.driver().WaitForWindowGone(kLogin)) << w.way;
    EXPECT_FALSE(talvo.driver().Pid()) << w.way << ": the driver left with the program";
  }
}

TEST_F(LoginWindowDriverTest, FollowsTheProgramThroughARestart) {
  StartAtLoginWindow({" /Restart:true /Account:13800000000 "});
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  const std::optional<pid_t> second = driver().WaitForProgram(pid_);
  ASSERT_TRUE(second) << driver().last_error() << "\n" << talvo_.launcher().Output();
  ASSERT_TRUE(driver().WaitForWindow(kLogin));
  EXPECT_EQ(driver().Pid(), second);
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(*second, 0));
}

}  // namespace
