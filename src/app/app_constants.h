// The program's folders and run-time argument keys, shared by the shell and the code around
// it. The configuration files' names and keys are in app/config/config_keys.h.
#pragma once

namespace app_names {

// Folder under the local application-data folder that holds the program's data.
inline constexpr wchar_t kAppDataFolder[] = L"ZiDedaVevu/";
// Folder under the application-data folder that holds one log file per account.
inline constexpr wchar_t kLogFolder[] = L"TALVO/";
// Run-time argument keys.
inline constexpr wchar_t kArgAppCrash[] = L"AppCrash";
inline constexpr wchar_t kArgRestart[] = L"Restart";
inline constexpr wchar_t kArgAccount[] = L"Account";
inline constexpr wchar_t kArgExitWhy[] = L"ExitWhy";

}  // namespace app_names
