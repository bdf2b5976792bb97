/*
 * Rebuilds an argument string from the current run-time arguments and relaunches with it; an empty
 * "Restart" value ends the handler before anything is built.
 */
#include "app/shell/relaunch_on_exit.h"

#include "app/app_constants.h"
#include "app/process_util.h"
#include "app/run_time_args.h"

std::wstring BuildRestartParams() {
  std::wstring params;
  for (const wchar_t* key : {app_names::kArgAccount, app_names::kArgExitWhy}) {
    std::wstring value = GetRunTimeArg(key);
    if (!value.empty()) params += FormatRunTimeArgItem(key, value);
  }
  return params;
}

void RelaunchOnExit() {
  if (GetRunTimeArg(app_names::kArgRestart).empty()) return;
  RelaunchSelf(BuildRestartParams());
}
