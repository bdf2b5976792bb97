/*
 * Lets tests drive the real login window on a real UI loop while the IM client and the service are
 * replaced by scripted ones. One static environment holds the folders, the loop and the toasts, so
 * StartUiEnvironment has to run before the other helpers and StopUiEnvironment after them. Waiting
 * goes through RunUntil, which turns the loop until a condition holds. The IM client's answers are
 * posted as UI tasks and arrive only while that loop runs, whereas the service's answers are built
 * under a mutex shared with the test. The end of a logout is recognised from the log files.
 */
#include "ui/login/login_ui_test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>

#include "api/toast.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "login/login_manager.h"
#include "login/main_form.h"
#include "platform/base/message_loop.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_audio.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/sdk_loader.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/window/window.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"
#include "ui/custom_control_factory.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace login_ui_test {
namespace {

// Members are built in this order and destroyed in reverse, so the folders exist before the
// variables that name them and outlast both those variables and the loop. Keep the order when
// adding a member.
struct UiEnvironment {
  ScopedTempDir data_dir;
  ScopedTempDir runtime_dir;
  ScopedEnv data_home{"XDG_DATA_HOME", data_dir.path().c_str()};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", runtime_dir.path().c_str()};
  std::string first_log = data_dir.path() + "test.log";
  nbase::MessageLoop loop{nbase::MessageLoop::Type::kUI};
  std::mutex toasts_mutex;
  std::vector<std::wstring> toasts;
};

// Null before StartUiEnvironment and after StopUiEnvironment. The helpers use it without a check,
// so they may be called only in between.
std::unique_ptr<UiEnvironment>& Environment() {
  static std::unique_ptr<UiEnvironment> environment;
  return environment;
}

constexpr char kAccountLogoutEnd[] = " account logout-----";

}  // namespace

// The order matters: the message pump is installed before the environment creates its UI loop, and
// the log and the UI thread's registration are ready before the toolkit starts and can use them.
void StartUiEnvironment() {
  ui::GlobalManager::InstallMessagePump();
  Environment() = std::make_unique<UiEnvironment>();
  UiEnvironment* env = Environment().get();
  std::filesystem::create_directories(env->data_dir.path() + "ZiDedaVevu");
  LogFile::GetInstance()->Configure(nbase::UTF8ToWide(env->first_log), kLogVerbose);
  nbase::ThreadManager::RegisterThread(kThreadUI);
  ui::GlobalManager::Startup(nbase::UTF8ToWide(talvo_test::ThemeDir()), CreateCustomControl);
  // The presenter keeps a plain pointer to the environment, so StopUiEnvironment removes it before
  // the environment goes.
  SetToastPresenter([env](const std::wstring& text, int) {
    std::lock_guard<std::mutex> lock(env->toasts_mutex);
    env->toasts.push_back(text);
  });
}

// Takes things down from the outside in: the toast presenter, the windows while the toolkit still
// runs, the toolkit, the SDK, and the log. The environment goes last, because its folder holds the
// log file and its loop serves all of them.
void StopUiEnvironment() {
  SetToastPresenter(nullptr);
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  ui::GlobalManager::Shutdown();
  nbase::ThreadManager::UnregisterThread();
  // The SDK stops here as at the program's end. The tests' IM client is gone by now, so the
  // lobby a test left open took the logout road through the SDK's client: its thread (and
  // the audio and HTTP ones the lobby's services started) would otherwise still answer while
  // static objects are torn down at exit.
  nim_audio::Audio::Cleanup();
  // Cleanup is skipped in a run that never loaded the library.
  if (nim::SdkLoader::IsLoaded(nim::SdkLibrary::kNim)) nim::Client::Cleanup("");
  nim_http::Uninit();
  LogFile::GetInstance()->Configure(L"", 0);
  Environment().reset();
}

std::string DataDir() { return Environment()->data_dir.path(); }

// The condition is tested before any loop turn, so one that already holds returns true even with a
// zero timeout. It may be called many times, also after it has become true, so it must tolerate
// repetition.
bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Each turn has a timer of its own, destroyed when the turn ends, so its handler cannot run
    // later with references to locals that are gone.
    QTimer timer;
    // Ends this turn once the condition holds or time is up; a quit of the program ends it
    // earlier, and the next turn goes on.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Once the timer is stopped a further call does nothing, so Quit is not asked for twice in
      // one turn.
      if (!timer.isActive()) return;
      if (condition() || std::chrono::steady_clock::now() >= deadline) {
        timer.stop();
        Environment()->loop.Quit();
      }
    });
    timer.start(1);
    Environment()->loop.Run();
  }
  return true;
}

// The marker task runs after those queued before it. Tasks that these post in turn land behind the
// marker and may still be waiting on return; a second Flush reaches them.
void Flush() {
  bool done = false;
  PostTask(kThreadUI, [&done] { done = true; });
  RunUntil([&done] { return done; });
}

std::string LogText() {
  const std::string first = Environment()->first_log;
  std::string text = nbase::ReadFileToString(first).value_or("");
  const std::string current = nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile());
  // Until the log moves to the account's file both paths are the same, and the comparison keeps
  // that text from being added twice. A file that cannot be read counts as empty.
  if (!current.empty() && current != first) text += nbase::ReadFileToString(current).value_or("");
  return text;
}

// The bracket before and the line break after make this match a whole message: "DoLogout: 0 3" is
// not found in "DoLogout: 0 31".
bool Logged(const std::string& line) { return LogText().find("] " + line + "\r\n") != std::string::npos; }

// Asks the log instead of the loop, because RunUntil starts another turn after a quit and leaves
// no other trace of it.
bool QuitRequested() { return LogText().find(kAccountLogoutEnd) != std::string::npos; }

LoginManager* Manager() { return LoginManager::GetInstance(); }

nim_comp::WindowEx* Lobby() {
  return nim_comp::WindowsManager::GetInstance()->GetWindow(kMainFormClassName, kMainFormClassName);
}

std::vector<std::wstring> Toasts() {
  // Runs the waiting tasks first so that a toast still queued on the UI thread is included. The
  // list is copied while the lock is held.
  Flush();
  std::lock_guard<std::mutex> lock(Environment()->toasts_mutex);
  return Environment()->toasts;
}

// ---- FakeImClient ----------------------------------------------------------------------------

FakeImClient::FakeImClient() {
  // The calls capture this object, so it must live as long as the login layer may use them; the
  // destructor replaces them with empty ones.
  login::ImClientCalls calls;
  calls.login = [this](const std::string& app_key, const std::string& account,
                       const std::string& password, const nim::Client::LoginCallback& callback) {
    // A login that cannot start leaves no record and keeps the previous callback.
    if (!login_starts) return false;
    logins.push_back({app_key, account, password,
                      nbase::ThreadManager::QueryThreadId() == kThreadUI});
    login_callback_ = callback;
    return true;
  };
  calls.relogin = [this] {
    ++relogins;
    if (on_relogin) on_relogin();
  };
  calls.logout = [this](int type, const nim::Client::LogoutCallback& callback) {
    logouts.push_back(type);
    logout_callback_ = callback;
  };
  login::SetImClientCalls(std::move(calls));
}

FakeImClient::~FakeImClient() { login::SetImClientCalls({}); }

// The task carries its own copy of the callback, so a later login does not change an answer
// already posted. Nothing is delivered until the test runs the loop, and without a login before it
// the answer has no effect.
void FakeImClient::AnswerLogin(int code, int step, std::list<nim::OtherClientPres> others) {
  nim::LoginRes res;
  res.res_code_ = code;
  res.login_step_ = step;
  res.other_clients_ = std::move(others);
  PostTask(kThreadUI, [callback = login_callback_, res] {
    if (callback) callback(res);
  });
}

void FakeImClient::AnswerLogout(int code) {
  PostTask(kThreadUI, [callback = logout_callback_, code] {
    if (callback) callback(code);
  });
}

// ---- FakeService -----------------------------------------------------------------------------

FakeService::FakeService()
    : server_(std::make_unique<talvo_test::LocalTlsServer>(
          [this](const talvo_test::LocalTlsServer::Request& request) { return Answer(request); })),
      env_(std::make_unique<talvo_test::ScopedServiceEnv>(server_->address(), server_->ca_file())) {}

// Held requests are let go first, since one still waiting in Answer could otherwise keep the
// server busy for up to 30 seconds. The environment that points to the server's address goes
// before the server.
FakeService::~FakeService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
  }
  released_.notify_all();
  env_.reset();
  server_.reset();
}

void FakeService::Reply(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[path] = body;
}

void FakeService::Hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_[path] = true;
}

void FakeService::Release(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(path);
  }
  // Wakes all waiting requests, as they may be for different paths; those whose path is still held
  // go back to waiting.
  released_.notify_all();
}

std::vector<std::string> FakeService::Paths() const {
  std::vector<std::string> paths;
  for (const auto& request : server_->requests()) paths.push_back(request.path);
  return paths;
}

std::vector<talvo_test::LocalTlsServer::Request> FakeService::Requests() const {
  return server_->requests();
}

// Waiting gives up the mutex, so the test can call Release or Reply meanwhile. The reply is looked
// up only after the wait, which lets a test script it while the request is held. After 30 seconds
// a held request is answered anyway, and a refusal also travels with HTTP status 200.
talvo_test::LocalTlsServer::Response FakeService::Answer(
    const talvo_test::LocalTlsServer::Request& request) {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait_for(lock, std::chrono::seconds(30), [&] { return !held_.count(request.path); });
  auto it = replies_.find(request.path);
  if (it == replies_.end()) return {200, Refused("4004", "not scripted")};
  return {200, it->second};
}

// The text goes in as it is, so it must be valid JSON: a string result needs its own quotes, and
// the default gives "result":null.
std::string Ok(const std::string& result_json) {
  return R"({"code":"8000","msg":"ok","result":)" + result_json + "}";
}

std::string Refused(const std::string& code, const std::string& msg) {
  return R"({"code":")" + code + R"(","msg":")" + msg + R"("})";
}

// The token appears twice: "t1" gives the token "t1" and the access token "at-t1", so a test can
// tell which of them a request carries.
std::string LoginResult(const std::string& token, bool info_absent) {
  return Ok(R"({"uid":77,"token":")" + token +
            R"(","userId":"u77","mobile":"13800000001","nationCode":"86","accessToken":"at-)" +
            token + R"(","userInfoAbsence":)" + (info_absent ? "true" : "false") +
            R"(,"passwordAbsence":false})");
}

MsgBox* NewestBox() {
  auto handles = ui::GetAllWindowHandles();
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    if (auto* box = dynamic_cast<MsgBox*>(ui::Window::FromHandle(*it))) return box;
  }
  return nullptr;
}

// A missing control gives "(none)" and not an empty text, so a check for an empty edit fails when
// the name is wrong.
std::wstring TextOf(ui::Window* window, const wchar_t* name) {
  ui::Control* control = window ? window->FindControl(name) : nullptr;
  if (auto* edit = dynamic_cast<ui::RichEdit*>(control)) return edit->GetText();
  if (auto* label = dynamic_cast<ui::Label*>(control)) return label->GetText();  // buttons too
  return L"(none)";
}

// A null window or an unknown name counts as not visible, so a false result does not prove that
// the control exists.
bool IsVisible(ui::Window* window, const wchar_t* name) {
  ui::Control* control = window ? window->FindControl(name) : nullptr;
  return control && control->IsVisible();
}

bool IsEnabled(ui::Window* window, const wchar_t* name) {
  ui::Control* control = window ? window->FindControl(name) : nullptr;
  return control && control->IsEnabled();
}

}  // namespace login_ui_test
