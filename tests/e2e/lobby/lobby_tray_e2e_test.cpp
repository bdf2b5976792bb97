// The lobby's tray icon and menu in the real program: with the driver standing in for a
// notification area and without one (the lobby then offers the menu itself); logging off
// restarts at the login window, quitting ends the program logged out; and a lobby whose service
// went away before the tabs came stays usable and quittable.
#include <gtest/gtest.h>

#include "e2e/lobby/lobby_e2e_support.h"

namespace lobby_e2e {
namespace {

class LobbyTrayE2eTest : public LobbyE2eTest {
 protected:
  ::testing::AssertionResult LobbyShown(bool shown) {
    return driver().WaitForControl(
        {kLobby, "btn_close"}, [&](const auto& c) { return c.visible == shown; },
        shown ? "the lobby shown" : "the lobby hidden");
  }
};

TEST_F(LobbyTrayE2eTest, TheIconBringsTheHiddenLobbyBackAndItsMenuLogsOffThenQuits) {
  StartAtLoginWindow();
  ASSERT_TRUE(driver().SetTrayArea(true));
  ASSERT_TRUE(PasswordLogin(ServiceFixture::kDemoMobile));
  ASSERT_TRUE(InLobby());
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return driver().TrayIcons().size() == 1; }));
  EXPECT_EQ(driver().TrayIcons()[0].tooltip, "Talvo聊天室");
  EXPECT_TRUE(Shows("btn_menu", false)) << "the tray has the menu";

  for (const char* click : {"left", "double"}) {
    ASSERT_TRUE(Click("btn_close"));
    ASSERT_TRUE(LobbyShown(false)) << click;
    ASSERT_TRUE(driver().ClickTrayIcon(0, click));
    EXPECT_TRUE(LobbyShown(true)) << click;
  }

  // Log off: the program starts again at the login window, with the account.
  ASSERT_TRUE(driver().ClickTrayIcon(0, "context"));
  ASSERT_TRUE(driver().PickMenuItem("logoff"));
  const std::optional<pid_t> next = driver().WaitForProgram(pid_);
  ASSERT_TRUE(next);
  ASSERT_TRUE(driver().WaitForWindow(login_e2e::kLogin));
  EXPECT_TRUE(driver().WaitForText({login_e2e::kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile));

  // Quit: the program ends with code 0, logged out at the service.
  ASSERT_TRUE(driver().SetTrayArea(true));
  ASSERT_TRUE(Type("password", ServiceFixture::kDemoPassword));
  ASSERT_TRUE(login_e2e::LoginE2eTest::Click("btn_login"));
  ASSERT_TRUE(InLobby());
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return driver().TrayIcons().size() == 1; }));
  ASSERT_TRUE(driver().ClickTrayIcon(0, "context"));
  ASSERT_TRUE(driver().PickMenuItem("quit"));
  EXPECT_TRUE(talvo_.WaitForExitCode(*next, 0));
  EXPECT_TRUE(OnlineAtService(ServiceFixture::kDemoMobile, 0));
}

TEST_F(LobbyTrayE2eTest, WithoutANotificationAreaCloseOnlyMinimisesAndTheLobbyOffersTheMenu) {
  LogInToLobby();
  EXPECT_TRUE(driver().TrayIcons().empty());
  ASSERT_TRUE(Shows("btn_menu", true));
  ASSERT_TRUE(Click("btn_close"));
  EXPECT_TRUE(driver().Window(kLobby).has_value());
  EXPECT_TRUE(LobbyShown(true)) << "never hidden out of reach";
  ASSERT_TRUE(Click("btn_menu"));
  ASSERT_TRUE(driver().PickMenuItem("quit"));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  EXPECT_TRUE(OnlineAtService(ServiceFixture::kDemoMobile, 0));
}

// A service of its own, stopped while the lobby waits for its tabs.
TEST(LobbyServiceGoneE2eTest, TheLobbyWithoutTabsStaysUsableAndQuittable) {
  ServiceFixture service;
  ASSERT_TRUE(service.Start()) << service.error();
  ASSERT_EQ(service.Ctl({"delay-path", "/v1/ruzerazo/tab/list", "3000"}), 0);
  talvo_test::DrivenTalvo talvo(&service);
  // The IM SDK's relinks come quickly, as in the link test.
  talvo.launcher().SetEnv("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "100");
  const pid_t pid = talvo.Start();
  auto& driver = talvo.driver();
  ASSERT_TRUE(driver.WaitForWindow(login_e2e::kLogin));
  ASSERT_TRUE(driver.Type({login_e2e::kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile));
  ASSERT_TRUE(driver.Type({login_e2e::kLogin, "password"}, ServiceFixture::kDemoPassword));
  ASSERT_TRUE(driver.Click({login_e2e::kLogin, "btn_login"}));
  ASSERT_TRUE(driver.WaitForWindow(kLobby));
  EXPECT_EQ(service.Stop(), 0);

  EXPECT_TRUE(driver.WaitForToast("服务器连接失败"));
  EXPECT_FALSE(driver.Control({kLobby, "热门"})) << "no tabs";
  ASSERT_TRUE(driver.Click({kLobby, "im_option"}));
  EXPECT_TRUE(driver.WaitForVisible({kLobby, "msg_switch"}, true)) << "the lobby is usable";
  // The lost link's window comes forward at each failed relink, which closes an open menu (as
  // it would a user's): the menu is used once the SDK has given up and the window shows its tip.
  ASSERT_TRUE(driver.WaitForControl(
      {login_e2e::kLinkForm, "link_tip_page"}, [](const auto& c) { return c.visible; }, "the link's tip page"));
  ASSERT_TRUE(driver.Click({kLobby, "btn_menu"}));
  ASSERT_TRUE(driver.PickMenuItem("quit"));
  EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
}

}  // namespace
}  // namespace lobby_e2e
