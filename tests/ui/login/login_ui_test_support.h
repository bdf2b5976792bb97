// What the login window tests share: the UI loop (which survives the quits the logout road
// asks for), an IM client that records the login layer's calls and answers when told, a
// service that answers the login requests as each test scripts it, and the log and toasts.
//
// Every test of these programs runs in a process of its own: the logout road closes the
// window registry for good, and the login state is made once per process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/api_constants.h"
#include "login/im_client.h"
#include "platform/nim/wrapper/nim_client.h"
#include "scoped_service_env.h"
#include "unit/platform/nim/local_tls_server.h"

class LoginManager;
class MsgBox;
namespace nim_comp {
class WindowEx;
}  // namespace nim_comp
namespace ui {
class Control;
class Window;
}  // namespace ui

namespace login_ui_test {

// Starts the toolkit with the program's theme on a UI loop registered as kThreadUI, over a
// fresh data folder ($XDG_DATA_HOME) and runtime folder; lines are logged to a file of the
// test's own until the IM login names the account's. Call once from main().
void StartUiEnvironment();
// Closes what is left open and stops the SDK the tests reached, as the program's end does.
void StopUiEnvironment();
std::string DataDir();  // ends in "/"

// Runs the UI loop until `condition` holds or `timeout` passes. A quit the program asks for
// ends one turn of the loop only.
bool RunUntil(const std::function<bool()>& condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Runs what is queued so far.
void Flush();

// Everything logged so far (the test's file, then the account's once the IM login set it).
std::string LogText();
bool Logged(const std::string& line);
// The logout road has ended the UI loop's run ("-----... account logout-----").
bool QuitRequested();

// The toasts shown so far.
std::vector<std::wstring> Toasts();

// The login state, and the lobby window once the login opened it (null before).
LoginManager* Manager();
nim_comp::WindowEx* Lobby();

// The IM SDK's client calls, recorded; its answers come when the test gives them.
class FakeImClient {
 public:
  struct Login {
    std::string app_key, account, password;
    bool on_ui_thread = false;  // where the login layer started it
  };

  FakeImClient();
  ~FakeImClient();

  // Whether a login can start (the SDK's answer to the call).
  bool login_starts = true;
  std::vector<Login> logins;
  int relogins = 0;
  std::function<void()> on_relogin;  // runs inside the relogin call
  std::vector<int> logouts;  // their types

  // Answers the last login with a result at `step` (delivered like the SDK: a task on the UI
  // thread).
  void AnswerLogin(int code, int step = 3, std::list<nim::OtherClientPres> others = {});
  void AnswerLogout(int code = 200);

 private:
  nim::Client::LoginCallback login_callback_;
  nim::Client::LogoutCallback logout_callback_;
};

// A service for the login's requests: each path answers what the test put in `replies`
// ("{"code":"8000",...}" texts), or holds the request when `held` names it, or says
// "not scripted". It records every request.
class FakeService {
 public:
  FakeService();
  ~FakeService();

  void Reply(const std::string& path, const std::string& body);
  // Holds requests of the path until Release (or the end of the test).
  void Hold(const std::string& path);
  void Release(const std::string& path);
  // The paths requested so far, in order.
  std::vector<std::string> Paths() const;
  std::vector<talvo_test::LocalTlsServer::Request> Requests() const;

 private:
  talvo_test::LocalTlsServer::Response Answer(const talvo_test::LocalTlsServer::Request& request);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, std::string> replies_;
  std::map<std::string, bool> held_;
  std::unique_ptr<talvo_test::LocalTlsServer> server_;
  std::unique_ptr<talvo_test::ScopedServiceEnv> env_;
};

// The paths of the login's endpoints.
namespace paths {
inline constexpr const char* kLogin = api_protocol::kPathLogin;
inline constexpr const char* kSimCodeLogin = api_protocol::kPathSimCodeLogin;
inline constexpr const char* kSendSimCode = api_protocol::kPathSendSimCode;
inline constexpr const char* kGetAuthCode = api_protocol::kPathGetAuthCode;
inline constexpr const char* kAuthCodeLogin = api_protocol::kPathAuthCodeLogin;
inline constexpr const char* kSimCodeForLogin = api_protocol::kPathSimCodeForLogin;
inline constexpr const char* kProfile = api_protocol::kPathUserSimpleProfile;
inline constexpr const char* kAccount = api_protocol::kPathAccount;
}  // namespace paths

// {"code":"8000","result":<result>}, and a refusal.
std::string Ok(const std::string& result_json = "null");
std::string Refused(const std::string& code, const std::string& msg);
// A login result for a session token.
std::string LoginResult(const std::string& token, bool info_absent = false);

// The newest message box on screen, or null.
MsgBox* NewestBox();

// The text of a label, button or edit; "(none)" when there is no such control.
std::wstring TextOf(ui::Window* window, const wchar_t* name);
bool IsVisible(ui::Window* window, const wchar_t* name);
bool IsEnabled(ui::Window* window, const wchar_t* name);

}  // namespace login_ui_test
