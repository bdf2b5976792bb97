// The login window on its own: its start, input checks, typing rules, panels, countdown,
// close and API-host choice. No request reaches a service here.
#include "login/login_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "app/app_constants.h"
#include "app/config/settings.h"
#include "app/run_time_args.h"
#include "login/db/login_db.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/option.h"
#include "ui/login/login_window.h"

namespace {

using namespace login_ui_test;

// The host combo already shows index 2 although nothing is stored yet, so opening the window must
// neither write the setting nor ask for a restart. The service is created before the form so that
// a request made during the start would be recorded.
TEST(LoginFormTest, OpensWithItsCaptionVersionAndHostChoiceAndStaysOpen) {
  FakeService service;
  LoginForm* form = OpenLogin();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetWindowText(), L"登录");
  EXPECT_EQ(TextOf(form, L"version"), L"v4.1.7.0");
  auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"combo_api"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_TRUE(IsIdle(form));
  EXPECT_FALSE(IsVisible(form, L"login_error_tip"));
  EXPECT_FALSE(IsVisible(form, L"pwdLoginSimBox"));
  EXPECT_FALSE(IsVisible(form, L"SimCodeLoginBox"));
  EXPECT_TRUE(Logged("LoginForm::InitWindow"));
  // Showing the host choice is no choice: the program does not restart itself.
  Flush();
  // The second flush also runs tasks that were posted while the first one was working through the
  // queue, so a restart asked for in two steps would show in the checks below.
  Flush();
  EXPECT_EQ(FindLogin(), form);
  EXPECT_TRUE(GetRunTimeArg(L"Restart").empty());
  EXPECT_EQ(ReadGlobalConfig(app_names::kApiHostType), L"");
  EXPECT_TRUE(service.Paths().empty());
}

TEST(LoginFormTest, InputChecksShowTheirTextAndFlagTheirIcon) {
  FakeService service;
  LoginForm* form = OpenLogin();
  ASSERT_NE(form, nullptr);
  // A flagged icon is a disabled one: a missing account disables usericon and a missing password
  // disables passwordicon. A missing SMS code disables neither and moves the focus to the code
  // edit instead.
  const struct {
    const char* what;
    bool sms_mode;
    std::wstring account, second;  // password, or the SMS code
    std::wstring text;
    bool user_icon, password_icon;
    const wchar_t* focused;  // the edit that gets the focus, or null
  } cases[] = {
      {"no account", false, L"", L"pw", L"帐号为空", false, true, nullptr},
      {"blank account", false, L" \t ", L"pw", L"帐号为空", false, true, nullptr},
      {"no password", false, L"13800000001", L"", L"密码为空", true, false, nullptr},
      {"blank password", false, L"13800000001", L"   ", L"密码为空", true, false, nullptr},
      {"sms: no account", true, L"", L"1234", L"帐号为空", false, true, nullptr},
      {"sms: no code", true, L"13800000001", L"", L"验证码为空", true, true, L"simCodeLogin_simcode"},
  };
  // All cases share one window, so each starts with a reset that clears the error and icons left
  // by the case before. The panel is chosen before the texts are set because each panel has edits
  // of its own, while btn_login serves both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->ResetLoginUi();
    Click(form, c.sms_mode ? L"op_simcode_login" : L"op_pwd_login");
    SetText(form, c.sms_mode ? L"simCodeLogin_username" : L"pwdLogin_username", c.account);
    SetText(form, c.sms_mode ? L"simCodeLogin_simcode" : L"password", c.second);
    Click(form, L"btn_login");
    EXPECT_TRUE(ErrorShows(form, c.text)) << TextOf(form, L"login_error_tip");
    EXPECT_EQ(IsEnabled(form, L"usericon"), c.user_icon);
    EXPECT_EQ(IsEnabled(form, L"passwordicon"), c.password_icon);
    // Null means that the case makes no claim about the focus, not that nothing has it.
    if (c.focused) EXPECT_EQ(form->GetFocus(), form->FindControl(c.focused));
    EXPECT_TRUE(IsIdle(form));
  }
  Flush();
  EXPECT_TRUE(service.Paths().empty());
}

// The edit filters while the user types, without waiting for the login button. Of the three
// characters typed, a and b stay and the third is taken out, which shows the warning and disables
// the icon.
TEST(LoginFormTest, TypedChineseLeavesThePasswordAtOnceWithItsWarning) {
  LoginForm* form = OpenLogin();
  ui::RichEdit* password = Edit(form, L"password");
  password->SetFocus();
  ui::testing::TypeText(password, L"ab密");
  Flush();
  EXPECT_EQ(password->GetText(), L"ab");
  EXPECT_TRUE(ErrorShows(form, L"密码不能含有中文字符"));
  EXPECT_FALSE(IsEnabled(form, L"passwordicon"));
  // The next printable character is fine again; what was kept stays in order.
  ui::testing::TypeText(password, L"c");
  Flush();
  EXPECT_EQ(password->GetText(), L"abc");
  EXPECT_FALSE(IsVisible(form, L"login_error_tip"));
  EXPECT_TRUE(IsEnabled(form, L"passwordicon"));
}

// The keys are sent to the form, not to an edit, so the form decides by the current focus what Tab
// and Return do. Two Tabs end where they began: account, password, account.
TEST(LoginFormTest, TabSwitchesBetweenAccountAndPasswordAndReturnLogsIn) {
  LoginForm* form = OpenLogin();
  ui::RichEdit* account = Edit(form, L"pwdLogin_username");
  ui::RichEdit* password = Edit(form, L"password");
  account->SetFocus();
  ui::testing::SendKey(form, ui::VK_TAB);
  Flush();
  EXPECT_TRUE(password->IsFocused());
  ui::testing::SendKey(form, ui::VK_TAB);
  Flush();
  EXPECT_TRUE(account->IsFocused());
  // Return in the password edit is the login button.
  password->SetFocus();
  // With a password typed and the account left empty, the account check is the one that must
  // answer. That proves Return ran the login, and the check ends it before any request.
  ui::testing::TypeText(password, L"x");
  ui::testing::SendKey(form, ui::VK_RETURN);
  Flush();
  EXPECT_TRUE(ErrorShows(form, L"帐号为空"));
  EXPECT_TRUE(form->FindControl(L"btn_login")->IsFocused());
}

// The remember box belongs to the password login only, so it must disappear and come back together
// with that panel.
TEST(LoginFormTest, TheOptionsSwitchThePanels) {
  LoginForm* form = OpenLogin();
  Click(form, L"op_simcode_login");
  EXPECT_FALSE(IsVisible(form, L"PwdLoginBox"));
  EXPECT_TRUE(IsVisible(form, L"SimCodeLoginBox"));
  EXPECT_FALSE(IsVisible(form, L"remember"));
  Click(form, L"op_pwd_login");
  EXPECT_TRUE(IsVisible(form, L"PwdLoginBox"));
  EXPECT_FALSE(IsVisible(form, L"SimCodeLoginBox"));
  EXPECT_TRUE(IsVisible(form, L"remember"));
}

// Codes 2, 4 and 417 have texts of their own. Any code without one falls back to the general text
// with the number put in, as 503 does here.
TEST(LoginFormTest, TheLastRunsReasonAndAccountShowOnceAtTheStart) {
  const struct {
    const wchar_t* why;
    std::wstring text;
  } cases[] = {
      {L"2", L"你已被踢出"},
      {L"4", L"网络连接已断开"},
      {L"417", L"你在其他设备上登录过，请重新登录"},
      {L"503", L"登录失败，错误码：503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The arguments must be in place before the window opens, because the form reads them at its
    // start. They are set again for each case since showing the reason erases ExitWhy.
    RunTimeArgs()[L"ExitWhy"] = c.why;
    RunTimeArgs()[L"Account"] = L"13800000005";
    LoginForm* form = OpenLogin();
    EXPECT_TRUE(ErrorShows(form, c.text));
    EXPECT_EQ(TextOf(form, L"pwdLogin_username"), L"13800000005");
    EXPECT_EQ(TextOf(form, L"simCodeLogin_username"), L"13800000005");
    EXPECT_EQ(RunTimeArgs().count(L"ExitWhy"), 0u) << "erased once shown";
    // Closing would take the logout road, which shuts the window registry for the rest of the
    // process, and the next case could not open its window.
    ui::DestroyWindow(form->GetHWND());  // destroyed, not closed: no logout
  }
  LoginForm* form = OpenLogin();
  EXPECT_FALSE(IsVisible(form, L"login_error_tip")) << "a later start says nothing";
}

// Stores one login row marked as the latest, and must run before OpenLogin because the form fills
// its edits at the start. A failed ASSERT leaves only this helper: the test is marked as failed,
// but its remaining lines still run.
void Remember(const std::string& uid, const std::string& password, uint8_t remember) {
  auto* db = nim_comp::LoginDB::GetInstance();
  ASSERT_TRUE(db->Load());
  LoginData data;
  data.uid = uid;
  data.password = password;
  data.status = kLoginStatusLatest;
  data.remember = remember;
  ASSERT_TRUE(db->Insert(data));
}

TEST(LoginFormTest, ARememberedLoginWithItsPasswordFillsEverything) {
  Remember("13800000003", "talvo123", 1);
  // The restart's account differs from the stored one on purpose: the edits must show the number
  // ending in 3, so a complete remembered login wins over the argument ending in 9.
  RunTimeArgs()[L"Account"] = L"13800000009";
  LoginForm* form = OpenLogin();
  EXPECT_EQ(TextOf(form, L"pwdLogin_username"), L"13800000003");
  EXPECT_EQ(TextOf(form, L"simCodeLogin_username"), L"13800000003");
  EXPECT_EQ(TextOf(form, L"password"), L"talvo123");
  EXPECT_TRUE(dynamic_cast<ui::CheckBox*>(form->FindControl(L"remember"))->IsSelected());
  EXPECT_TRUE(form->FindControl(L"btn_login")->IsFocused());
}

// The row does hold a password, so the empty edit shows that the remember value of 0 keeps it from
// being filled in, not that there was nothing to fill.
TEST(LoginFormTest, ARememberedLoginWithoutRememberFillsOnlyTheNumbers) {
  Remember("13800000003", "talvo123", 0);
  LoginForm* form = OpenLogin();
  EXPECT_EQ(TextOf(form, L"pwdLogin_username"), L"13800000003");
  EXPECT_EQ(TextOf(form, L"simCodeLogin_username"), L"13800000003");
  EXPECT_EQ(TextOf(form, L"password"), L"");
  EXPECT_FALSE(dynamic_cast<ui::CheckBox*>(form->FindControl(L"remember"))->IsSelected());
}

// Without a password the stored number is not used either, so the account from the arguments
// remains. The remember box still follows the row's value of 1.
TEST(LoginFormTest, ARememberedLoginWithoutAPasswordFillsNothing) {
  Remember("13800000003", "", 1);
  RunTimeArgs()[L"Account"] = L"13800000009";
  LoginForm* form = OpenLogin();
  EXPECT_EQ(TextOf(form, L"pwdLogin_username"), L"13800000009") << "the restart's account stays";
  EXPECT_EQ(TextOf(form, L"password"), L"");
  EXPECT_TRUE(dynamic_cast<ui::CheckBox*>(form->FindControl(L"remember"))->IsSelected());
}

// Nobody has logged in, so the logout road must finish without calling the IM client. The fake is
// installed before the window opens so that such a call would be recorded, and the empty Restart
// argument tells a plain exit from a restart.
TEST(LoginFormTest, ClosingTheWindowEndsTheProgramWithoutTheSdk) {
  FakeImClient im;
  LoginForm* form = OpenLogin();
  Click(form, L"closebtn");
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(FindLogin(), nullptr);
  EXPECT_TRUE(im.logouts.empty());
  EXPECT_TRUE(Logged("LoginForm::OnClose"));
  EXPECT_TRUE(Logged("DoLogout: 0 3"));
  EXPECT_TRUE(GetRunTimeArg(L"Restart").empty());
}

TEST(LoginFormTest, EscapeClosesTheWindowTheSameWay) {
  LoginForm* form = OpenLogin();
  form->SetForeground();
  ui::testing::SendKey(form, ui::VK_ESCAPE);
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(FindLogin(), nullptr);
}

TEST(LoginFormTest, ChoosingAnApiHostEvenTheSameOneRestartsTheProgram) {
  LoginForm* form = OpenLogin();
  auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"combo_api"));
  // This hands the combo the index as a pick from its native list does. Picking index 2 again
  // changes nothing on screen, yet it must be stored as text and lead to the restart.
  combo->OnNativeActivated(2);  // the item already shown
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(ReadGlobalConfig(app_names::kApiHostType), L"2");
  EXPECT_EQ(GetRunTimeArg(L"Restart"), L"true");
  EXPECT_EQ(FindLogin(), nullptr);
}

// Index 0 differs both from the preselected 2 and from the empty setting, so the stored "0" can
// only come from this choice.
TEST(LoginFormTest, ChoosingAnotherApiHostStoresItsIndex) {
  LoginForm* form = OpenLogin();
  dynamic_cast<ui::Combo*>(form->FindControl(L"combo_api"))->OnNativeActivated(0);
  ASSERT_TRUE(RunUntil(QuitRequested));
  EXPECT_EQ(ReadGlobalConfig(app_names::kApiHostType), L"0");
}

// Every number from `from` down to `to` shows on the button, one a second.
void ExpectCountdown(LoginForm* form, const wchar_t* button, int from, int to) {
  // The condition doubles as a recorder: RunUntil calls it about every millisecond, so each text
  // that stays for a second is caught. From 60 to 57 the limit is 60 - 57 + 4 = 7 seconds, and the
  // set must then hold 60, 59, 58 and 57.
  std::set<std::wstring> seen;
  const std::wstring last = std::to_wstring(to) + L" s";
  ASSERT_TRUE(RunUntil(
      [&] {
        seen.insert(TextOf(form, button));
        return TextOf(form, button) == last;
      },
      std::chrono::seconds(from - to + 4)));
  for (int n = from; n >= to; --n) EXPECT_TRUE(seen.count(std::to_wstring(n) + L" s")) << n;
}

TEST(LoginFormTest, AnotherCountdownOfTheSameButtonStartsAgainAt60WithOneTask) {
  LoginForm* form = OpenLogin();
  form->StartCodeCountdown(login::kModeSmsCode);
  // The first countdown has to leave 60 before the second starts; otherwise seeing 60 again would
  // not prove a new start. The other panel's button must keep its plain caption throughout.
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"simCodeLogin_btn_send_sim_code") == L"59 s"; },
                       std::chrono::seconds(4)));
  form->StartCodeCountdown(login::kModeSmsCode);
  ExpectCountdown(form, L"simCodeLogin_btn_send_sim_code", 60, 57);
  EXPECT_EQ(TextOf(form, L"pwdLogin_btn_send_sim_code"), L"发送验证码");
}

TEST(LoginFormTest, AResetStopsTheCountdowns) {
  LoginForm* form = OpenLogin();
  form->StartCodeCountdown(login::kModePassword);
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"pwdLogin_btn_send_sim_code") == L"60 s"; },
                       std::chrono::seconds(3)));
  // The caption and the enabled state are checked with no loop turn in between, so the reset
  // itself must restore them.
  form->ResetLoginUi();
  EXPECT_EQ(TextOf(form, L"pwdLogin_btn_send_sim_code"), L"发送验证码");
  EXPECT_TRUE(IsEnabled(form, L"pwdLogin_btn_send_sim_code"));
  // The wait is expected to time out. 2.5 seconds cover two ticks of a countdown, so a task that
  // survived the reset would write a number and end the wait early with true.
  EXPECT_FALSE(RunUntil([&] { return TextOf(form, L"pwdLogin_btn_send_sim_code") != L"发送验证码"; },
                        std::chrono::milliseconds(2500)));
}

}  // namespace
