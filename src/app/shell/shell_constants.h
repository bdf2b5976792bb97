// Names and texts of the process shell.
#pragma once

namespace shell {

inline constexpr char kMainThreadName[] = "MainThread";
inline constexpr char kMiscThreadName[] = "Global Misc Thread";
inline constexpr char kDbThreadName[] = "Database Thread";

// The browser-engine folder that must lie next to the program.

inline constexpr wchar_t kThemeFolder[] = L"themes/default";
inline constexpr wchar_t kLanguage[] = L"zh_CN";

// The crash report box of the start after a crash.
inline constexpr wchar_t kCrashTextHead[] = L"程序崩溃了，崩溃日志(";
inline constexpr wchar_t kCrashTextMid[] = L"):";
inline constexpr wchar_t kCrashOpenButton[] = L"打开";
inline constexpr wchar_t kCrashCancelButton[] = L"取消";

// Log lines of the start and stop.
inline constexpr wchar_t kLogMiscCleanup[] = L"MiscThread Cleanup";
inline constexpr wchar_t kLogDbCleanup[] = L"DBThread Cleanup";
inline constexpr wchar_t kLogAppExit[] = L"app exit";

}  // namespace shell
