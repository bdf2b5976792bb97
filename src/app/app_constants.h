// Names the application shell shares with the files and processes around it.
#pragma once

namespace app_names {

// Folder under the local application-data folder that holds the program's data.
inline constexpr wchar_t kAppDataFolder[] = L"ZiDedaVevu/";
// Folder under the application-data folder that holds one log file per account.
inline constexpr wchar_t kLogFolder[] = L"TALVO/";
// Settings file (in the application-data folder and in each account's folder).
inline constexpr wchar_t kConfigFileName[] = L"config.ini";
inline constexpr char kConfigSection[] = "General";

// XML configuration files next to the program.
inline constexpr wchar_t kServerConfFile[] = L"server_conf.txt";
inline constexpr wchar_t kGlobalConfFile[] = L"global_conf.txt";
inline constexpr char kServerConfLogLevel[] = "kNIMSDKLogLevel";
inline constexpr char kServerConfLimitFileSize[] = "LimitFileSize";

// Run-time argument keys.
inline constexpr wchar_t kArgAppCrash[] = L"AppCrash";
inline constexpr wchar_t kArgRestart[] = L"Restart";
inline constexpr wchar_t kArgAccount[] = L"Account";
inline constexpr wchar_t kArgExitWhy[] = L"ExitWhy";

}  // namespace app_names
