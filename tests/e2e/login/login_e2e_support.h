// What the login's end-to-end tests share: one service for the suite, a driven program per
// test, and the program's own files as a user's folders hold them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/driven_talvo.h"
#include "e2e/service_fixture.h"
#include "file_util.h"
#include "login/db/login_db.h"
#include "platform/base/path_util.h"

namespace login_e2e {

inline constexpr char kLogin[] = "LoginForm";
inline constexpr char kLobby[] = "MainForm";
inline constexpr char kLinkForm[] = "LinkForm";

class LoginE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new talvo_test::ServiceFixture;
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
  talvo_test::TalvoDriver& driver() { return talvo_.driver(); }
  std::optional<talvo_test::ControlInfo> Control(const std::string& name) {
    return driver().Control({kLogin, name});
  }
  ::testing::AssertionResult Type(const std::string& name, const std::string& text) {
    return driver().Type({kLogin, name}, text);
  }
  ::testing::AssertionResult Click(const std::string& name) { return driver().Click({kLogin, name}); }
  ::testing::AssertionResult TipShows(const std::string& text) {
    return driver().WaitForControl(
        {kLogin, "login_error_tip"}, [&](const auto& c) { return c.visible && c.text == text; },
        "the error tip \"" + text + "\"");
  }
  // Back to idle: the login button shown again, the mobile number editable.
  ::testing::AssertionResult Idle() {
    return driver().WaitForControl(
        {kLogin, "btn_login"}, [](const auto& c) { return c.visible && c.enabled; }, "idle");
  }
  // A password login as the user types it; `remember` ticks the box first.
  ::testing::AssertionResult PasswordLogin(const std::string& mobile,
                                           const std::string& password = talvo_test::ServiceFixture::kDemoPassword,
                                           bool remember = false) {
    if (auto typed = Type("pwdLogin_username", mobile); !typed) return typed;
    if (auto typed = Type("password", password); !typed) return typed;
    if (remember) {
      if (auto ticked = Click("remember"); !ticked) return ticked;
    }
    return Click("btn_login");
  }
  // The lobby shows and the login window is gone.
  ::testing::AssertionResult InLobby() {
    if (auto shown = driver().WaitForWindow(kLobby); !shown) return shown;
    return driver().WaitForWindowGone(kLogin);
  }
  // Until the service has `count` IM clients of the account online.
  ::testing::AssertionResult OnlineAtService(const std::string& account, int count) {
    int last = -1;
    for (int i = 0; i < 500; ++i) {
      last = service_->OnlineImClients(account);
      if (last == count) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << account << " has " << last << " IM clients online, not " << count;
  }
  // The accounts' log files (written from the IM login on) hold the text.
  bool AccountLogged(const std::string& text) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "TALVO", error)) {
      if (nbase::ReadFileToString(entry.path().string()).value_or("").find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  // The logins the program's records database remembers.
  std::vector<LoginData> Remembered() {
    nim_comp::LoginDB db;
    std::vector<LoginData> all;
    if (db.LoadExistingFromFolder(DataDir())) db.QueryAll(all);
    return all;
  }
  // The program's data folder and its global settings file.
  std::string DataDir() { return talvo_.launcher().root() + "/data/ZiDedaVevu/"; }
  std::string GlobalConfig() {
    return nbase::ReadFileToString(DataDir() + "config.ini").value_or("");
  }

  static talvo_test::ServiceFixture* service_;
  talvo_test::DrivenTalvo talvo_{service_};
  pid_t pid_ = 0;
};

inline talvo_test::ServiceFixture* LoginE2eTest::service_ = nullptr;

}  // namespace login_e2e
