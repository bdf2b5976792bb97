#include "app/shell/app_main.h"

#include <cstdlib>
#include <ctime>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/cef/cef_manager.h"
#include "app/crash/crash_filter.h"
#include "app/log/log.h"
#include "app/process_util.h"
#include "app/run_time_args.h"
#include "app/shell/im_sdk.h"
#include "app/shell/main_thread.h"
#include "app/shell/relaunch_on_exit.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"
#include "platform/ui/core/global_manager.h"

namespace {

// The relaunch after a crash gets " /AppCrash:<dump path> "; the dump's name is known only at
// the crash, so the item is handed over in two parts around it.
void InstallProcessCrashFilter() {
  const std::wstring dump_dir = GetAppDataDir();
  std::wstring item = FormatRunTimeArgItem(app_names::kArgAppCrash, dump_dir);
  item.pop_back();  // the closing blank goes after the file name
  crash::CrashFilterSettings settings;
  settings.dump_dir = nbase::WideToUTF8(dump_dir);
  settings.executable = nos::GetExecutablePath();
  settings.relaunch_prefix = nbase::WideToUTF8(item);
  settings.relaunch_suffix = " ";
  crash::InstallCrashFilter(settings);
}

}  // namespace

int RunTalvo(int argc, char** argv) {
  InstallProcessCrashFilter();
  nim_cef::CefManager::GetInstance()->AddCefDllToPath();
  if (IsAnotherInstanceRunning()) return 0;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  ParseCommandLine(CommandLineFromArgv(argc, argv));
  // OLE has no counterpart here. The IM SDK starts once the first window has painted
  // (MainThread::Init).
  int exit_code = 0;
  {
    ui::GlobalManager::InstallMessagePump();
    MainThread main_thread;
    main_thread.RunOnCurrentThreadWithLoop(nbase::MessageLoop::Type::kUI);
    exit_code = main_thread.exit_code();
  }
  CleanupSdk();
  QLOG_APP(app_names::kLogAppExit);
  std::atexit(RelaunchOnExit);
  return exit_code;
}
