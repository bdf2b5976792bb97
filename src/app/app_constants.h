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

inline constexpr wchar_t kAppVersion[] = L"v4.1.7.0";
// The program's icon: its resource id and the theme image that stands for it.
inline constexpr int kAppIconId = 101;
inline constexpr wchar_t kAppIconImage[] = L"public/app_icon.png";

// The browser-engine folder that must lie next to the program.
inline constexpr wchar_t kCefFolder[] = L"cef";
inline constexpr wchar_t kCefMissingText[] = L"请解压Cef.rar压缩包";

// Title of the program's prompts.
inline constexpr wchar_t kPromptTitle[] = L"提示";

}  // namespace app_names
