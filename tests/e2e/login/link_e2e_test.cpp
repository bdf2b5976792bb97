// The IM link of a logged-in program against the real service: a second copy of the same
// account kicks the first out, a client of another type brings the multi-device notice, a
// stopped service brings the reconnect window until the link is back, and a relogin refused
// with another code restarts the program at the login window.
#include <gtest/gtest.h>

#include "e2e/login/login_e2e_support.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace login_e2e {
namespace {

using talvo_test::DrivenTalvo;
using talvo_test::ServiceFixture;
using talvo_test::TalvoDriver;

// Disturbs the link of a program already in the lobby and follows the result through its windows,
// its log lines and the service's count of online clients. The tests on the shared service_ log in
// with talvo_ and then act on the account from outside, with a second DrivenTalvo or with Ctl
// commands. LogInAnotherCopy takes that second program through the same login and hands back the
// first step that failed. The outage test has its own service and program, since stopping the
// shared service would take it from the rest of the suite. Where the program restarts, its new
// process id has to be picked up too.
class LinkE2eTest : public LoginE2eTest {
 protected:
  // Logs a second copy of the program (its own folders) into the lobby.
  static ::testing::AssertionResult LogInAnotherCopy(DrivenTalvo& copy, const std::string& mobile) {
    // The process id is dropped, as no caller waits for this copy's exit. Environment changes must
    // be made on the copy before this call.
    copy.Start();
    TalvoDriver& d = copy.driver();
    if (auto shown = d.WaitForWindow(kLogin); !shown) return shown;
    if (auto typed = d.Type({kLogin, "pwdLogin_username"}, mobile); !typed) return typed;
    if (auto typed = d.Type({kLogin, "password"}, ServiceFixture::kDemoPassword); !typed) return typed;
    if (auto clicked = d.Click({kLogin, "btn_login"}); !clicked) return clicked;
    return d.WaitForWindow(kLobby);
  }
};

TEST_F(LinkE2eTest, ASecondCopyOfTheAccountKicksTheFirstOutWhichRestartsSayingWhy) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin("13800000008"));
  ASSERT_TRUE(InLobby());
  DrivenTalvo second(service_);
  ASSERT_TRUE(LogInAnotherCopy(second, "13800000008"));

  ASSERT_TRUE(driver().WaitForMsgBox("您正在使用另一台设备登录此账号！"));
  EXPECT_EQ(driver().MsgBox()->title, "提示");
  // Matches only the start of the line, so what follows the dash may vary. AccountLogged looks
  // once without waiting, so this relies on the line being written by the time the box shows.
  EXPECT_TRUE(AccountLogged("OnKickoutCallback: 4 - "));
  ASSERT_TRUE(driver().AnswerMsgBox(TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  // The restart is a new process: pid_ still names the one that has ended, so the last wait of the
  // test must use the id returned here.
  const std::optional<pid_t> restarted = driver().WaitForProgram(pid_);
  ASSERT_TRUE(restarted) << driver().last_error() << talvo_.launcher().Output();
  ASSERT_TRUE(driver().WaitForWindow(kLogin));
  EXPECT_EQ(Control("pwdLogin_username")->text, "13800000008") << "the mobile number, not the IM account";
  EXPECT_TRUE(TipShows("你已被踢出"));
  // The restarted first copy stands at the login window and does not count, so the one client left
  // is the second copy.
  EXPECT_TRUE(OnlineAtService("13800000008", 1)) << "the second copy stays";
  EXPECT_TRUE(second.driver().Window(kLobby));
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(*restarted, 0));
}

TEST_F(LinkE2eTest, AClientOfAnotherTypeBringsTheMultiDeviceNotice) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin("13800000011"));
  ASSERT_TRUE(InLobby());
  DrivenTalvo phone(service_);
  phone.launcher().SetEnv("TALVO_IM_DEBUG_CLIENT_TYPE", "1");
  ASSERT_TRUE(LogInAnotherCopy(phone, "13800000011"));
  // Two clients at once show that the second login did not push the first out; with a copy of the
  // same type the count would settle at 1.
  EXPECT_TRUE(OnlineAtService("13800000011", 2));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return AccountLogged("OnMultispotLoginCallback: 2 - 1"); }));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return AccountLogged("SessionListManager::OnMultispotChange: 1 - 1"); }));
  // MsgBox() looks once, so it comes after both log lines: by then the program has dealt with the
  // other client's arrival.
  EXPECT_FALSE(driver().MsgBox()) << "no kick-out between client types";
  EXPECT_TRUE(driver().Window(kLobby));
}

TEST_F(LinkE2eTest, AStoppedServiceBringsTheReconnectWindowUntilTheLinkIsBack) {
  ScopedTempDir data;
  auto service = std::make_unique<ServiceFixture>(data.path());
  ASSERT_TRUE(service->Start()) << service->error();
  // Kept for the second service, which must listen where the still running program expects the
  // first one.
  const std::uint16_t port = service->port();
  DrivenTalvo talvo(service.get());
  talvo.launcher().SetEnv("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "100");
  const pid_t pid = talvo.Start();
  TalvoDriver& d = talvo.driver();
  ASSERT_TRUE(d.WaitForWindow(kLogin));
  ASSERT_TRUE(d.Type({kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile));
  ASSERT_TRUE(d.Type({kLogin, "password"}, ServiceFixture::kDemoPassword));
  ASSERT_TRUE(d.Click({kLogin, "btn_login"}));
  ASSERT_TRUE(d.WaitForWindow(kLobby));

  service->Stop();
  // The SDK tries again: reconnecting; when it gives up, the tip with the code and the button.
  ASSERT_TRUE(d.WaitForWindow(kLinkForm, std::chrono::seconds(20)));
  EXPECT_TRUE(d.WaitForControl(
      {kLinkForm, "link_ing_page"}, [](const auto& c) { return c.visible; }, "reconnecting"));
  // Allows 30 seconds because this page comes only after the repeated attempts have been given up.
  EXPECT_TRUE(d.WaitForControl(
      {kLinkForm, "link_tip_page"}, [](const auto& c) { return c.visible; }, "the tip page",
      std::chrono::seconds(30)));
  const auto tip = d.Control({kLinkForm, "link_tip_label"});
  ASSERT_TRUE(tip);
  // rfind with position 0 can match only at the very start, so 0 means the text begins with this
  // prefix and npos that it does not. The code after it is left open.
  EXPECT_EQ(tip->text.rfind("连接失败，错误码：", 0), 0u) << tip->text;
  EXPECT_TRUE(d.Window(kLobby)) << "the lobby stays";

  // The new fixture takes the same data folder, so the accounts are still there, and the same
  // port. The assignment destroys the old, already stopped fixture before Start() runs on the new
  // one.
  service = std::make_unique<ServiceFixture>(data.path(), port);
  ASSERT_TRUE(service->Start()) << service->error();
  ASSERT_TRUE(d.Click({kLinkForm, "btn_relink"}));
  EXPECT_TRUE(d.WaitForControl(
      {kLinkForm, "link_success_page"}, [](const auto& c) { return c.visible; }, "reconnected"));
  // Nothing is clicked after the success page, so the window has to close by itself.
  EXPECT_TRUE(d.WaitForWindowGone(kLinkForm));
  EXPECT_TRUE(d.Window(kLobby));
  // Asks the local service directly, because OnlineAtService would ask the suite's shared one.
  EXPECT_EQ(service->OnlineImClients(ServiceFixture::kDemoMobile), 1);
  ASSERT_TRUE(d.CloseWindow(kLobby));
  EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
}

TEST_F(LinkE2eTest, ARefusedReloginShowsTheNetworkBoxAndRestartsWithItsCode) {
  StartAtLoginWindow();
  ASSERT_TRUE(PasswordLogin("13800000009"));
  ASSERT_TRUE(InLobby());
  // The refusal must be in place before the cut: the program logs in again by itself once the link
  // drops, and without the refusal that relogin could succeed.
  ASSERT_EQ(service_->Ctl({"refuse", "13800000009", "417"}), 0);
  ASSERT_EQ(service_->Ctl({"cut", "13800000009"}), 0);
  ASSERT_TRUE(driver().WaitForMsgBox("本地网络错误，请检查本地网络。", std::chrono::seconds(20)));
  ASSERT_TRUE(driver().AnswerMsgBox(TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
  const std::optional<pid_t> restarted = driver().WaitForProgram(pid_);
  ASSERT_TRUE(restarted) << driver().last_error();
  ASSERT_TRUE(driver().WaitForWindow(kLogin));
  EXPECT_EQ(Control("pwdLogin_username")->text, "13800000009");
  // The same text that a first login refused with 417 shows in the lobby tests, so the code has
  // survived the restart although the box before it spoke only of the network.
  EXPECT_TRUE(TipShows("你在其他设备上登录过，请重新登录"));
  ASSERT_TRUE(driver().CloseWindow(kLogin));
  EXPECT_TRUE(talvo_.WaitForExitCode(*restarted, 0));
}

}  // namespace
}  // namespace login_e2e
