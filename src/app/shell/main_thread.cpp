#include "app/shell/main_thread.h"

#include <cstdio>

#include "api/toast.h"
#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/app_icon.h"
#include "app/crash/crash_filter.h"
#include "app/log/log.h"
#include "app/run_time_args.h"
#include "app/shell/im_sdk.h"
#include "app/shell/voice_engines.h"
#include "voice/audio_service_factory.h"
#include "app/threads.h"
#include "lobby/show_main_form.h"
#include "login/login_callback.h"
#include "login/login_constants.h"
#include "platform/base/string_util.h"
#include "platform/os/process.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/plain_message_box.h"
#include "platform/ui/termination_signal.h"
#include "platform/ui/window/window.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/widgets/heartbeat_ani_box.h"
#include "ruzerazo/window/widgets/ui_dashang_view.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "ui/custom_control_factory.h"
#include "login/login_form.h"
#include "login/login_manager.h"
#include "login/main_form.h"
#include "ui/toast/toast.h"
#include "ui/window/quit_app.h"
#include "ui/window/windows_manager.h"

namespace {

// Boxes and toasts are not in the window registry; they must still be gone before the
// toolkit shuts down.
void DestroyRemainingWindows() {
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
}

}  // namespace

std::wstring BuildCrashReportText(const std::wstring& dump_path) {
  return std::wstring(app_names::kCrashTextHead) + app_names::kAppVersion + app_names::kCrashTextMid +
         dump_path;
}

MainThread::MainThread() : nbase::FrameworkThread(app_names::kMainThreadName) {}

MainThread::~MainThread() = default;

void MainThread::StartWorkerThreads() {
  misc_thread_ = std::make_unique<MiscThread>();
  if (!misc_thread_->IsRunning()) misc_thread_->Start();
  db_thread_ = std::make_unique<DBThread>();
  if (!db_thread_->IsRunning()) db_thread_->Start();
}

void MainThread::Init() {
  nbase::ThreadManager::RegisterThread(kThreadUI);
  StartWorkerThreads();
  // The login window shows the remembered login. Its records, when a login was remembered
  // before, are read on the database thread (the database's codec, SQLite) while this thread
  // loads the skins and fonts; the window's first use of the login manager waits for them if
  // they are not ready.
  PostTask(kThreadDatabase, [] { LoginManager::GetInstance(); });
  // The room window's seats are made by the program's control factory for every skin.
  RegisterSeatViewControl();
  RegisterDashangViewControl();
  RegisterHeartbeatAniBoxControl();
  if (!ui::GlobalManager::Startup(GetModuleDir() + app_names::kThemeFolder, CreateCustomControl, true,
                                  app_names::kLanguage)) {
    EndForUnreadableSkins();
    return;
  }
  GetAppIconId() = app_names::kAppIconId;
  // The login opens the lobby, which lies above it.
  SetMainFormOpener(OpenMainForm);
  // The room window's dialogs lie above it as well.
  SetRoomDialogs(MakeRoomDialogs());
  RegisterVoiceEngines();
  // Toasts posted from any thread (server messages of the API client) show as toast windows.
  SetToastPresenter([](const std::wstring& text, int duration_ms) {
    nim_comp::Toast::ShowToast(text, duration_ms);
  });
  // A termination request leaves the way closing the program does: the logout road.
  ui::WatchTerminationSignals([](int) { LoginCallback::DoLogout(false, login::kLogoutQuit); });
  PostTask(kThreadUI, [] { crash::MarkUiLoopRunning(); });

  // The IM SDK (its libraries, callbacks and user services) is not needed to show the first
  // window: it starts right after that window's first paint, still long before a login, which
  // waits for the user and the API's answer.
  ui::GlobalManager::RunAfterFirstPaint(ToWeakCallback([] { InitSdk(); }));

  const std::wstring dump_path = GetRunTimeArg(app_names::kArgAppCrash);
  if (!dump_path.empty()) {
    ShowCrashReportBox(dump_path);
  } else {
    ShowLoginWindow();
  }
}

void MainThread::Cleanup() {
  SetToastPresenter(nullptr);
  SetAudioServiceMaker(nullptr);
  ui::StopWatchingTerminationSignals();
  DestroyRemainingWindows();
  ui::GlobalManager::Shutdown();
  if (misc_thread_) {
    misc_thread_->Stop();
    misc_thread_.reset();
  }
  if (db_thread_) {
    db_thread_->Stop();
    db_thread_.reset();
  }
  nbase::ThreadManager::UnregisterThread();
  CleanupChatRoomSdk();
}

void MainThread::ShowLoginWindow() {
  if (!nim_comp::WindowsManager::ShowOrActivate<LoginForm>(LoginForm::kClassName)) {
    EndForUnreadableSkins();
    return;
  }
}

void MainThread::ShowCrashReportBox(const std::wstring& dump_path) {
  const std::wstring text = BuildCrashReportText(dump_path);
  ShowMsgBox(0, text, app_names::kPromptTitle, app_names::kCrashOpenButton, app_names::kCrashCancelButton,
             ToWeakCallback([this](MsgBoxRet ret) { OnCrashBoxResult(ret); }));
  if (ui::GetAllWindowHandles().empty()) {  // the box's skin could not be read
    EndForUnreadableSkins();
    return;
  }
}

// A process without a window would hold the single-instance lock unseen and turn every later
// start away: say what cannot be read, where a person will see it, and end.
void MainThread::EndForUnreadableSkins() {
  const std::wstring what = ui::GlobalManager::GetLastSkinError();
  std::fprintf(stderr, "%s%s\n", app_names::kSkinsUnreadableLog, nbase::WideToUTF8(what).c_str());
  std::fflush(stderr);
  QLOG_ERR(L"cannot start: {0}") << what;
  if (ui::CanShowPlainMessageBox()) {
    ui::ShowPlainMessageBox(app_names::kSkinsUnreadableText + what, app_names::kPromptTitle);
  }
  exit_code_ = app_names::kExitSkinsUnreadable;
  QuitApp();
}

void MainThread::OnCrashBoxResult(MsgBoxRet ret) {
  if (ret == MB_YES) nos::ShellOpen(nbase::WideToUTF8(GetAppDataDir()));
  ShowLoginWindow();
}
