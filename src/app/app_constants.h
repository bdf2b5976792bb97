// The application shell's names and texts in one place: the program's folders and files,
// run-time argument keys, the settings files and their keys, thread names, the start and stop
// texts, and the environment markers a relaunching process leaves for its successor.
#pragma once

namespace app_names {

// Folder under the local application-data folder that holds the program's data.
inline constexpr wchar_t kAppDataFolder[] = L"ZiDedaVevu/";
// Folder under the application-data folder that holds one log file per account.
inline constexpr wchar_t kLogFolder[] = L"TALVO/";
// The skins and the language under the program folder.
inline constexpr wchar_t kThemeFolder[] = L"themes/default";
inline constexpr wchar_t kLanguage[] = L"zh_CN";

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

// Settings file (in the application-data folder and in each account's folder).
inline constexpr wchar_t kConfigFileName[] = L"config.ini";
inline constexpr char kConfigSection[] = "General";

// Keys of the global settings file.
inline constexpr wchar_t kUserId[] = L"UserID";
inline constexpr wchar_t kUdid[] = L"UDID";
inline constexpr wchar_t kLoginTime[] = L"LTIME";
inline constexpr wchar_t kApiHostType[] = L"api_host_type";
inline constexpr wchar_t kMsgSwitch[] = L"msg_switch";
inline constexpr wchar_t kQuitType[] = L"quit_type";

// Keys of the per-account settings file.
inline constexpr wchar_t kRoomTitle[] = L"room_title";
inline constexpr wchar_t kRoomTag[] = L"room_tag";
inline constexpr wchar_t kTemplate[] = L"template";
inline constexpr wchar_t kMusicPlayerPath[] = L"MusicPlayerPath";
inline constexpr wchar_t kPlaybackSignalVolume[] = L"PlaybackSignalVolume";
inline constexpr wchar_t kEnableLoopBack[] = L"enable_loop_back";

// XML configuration files next to the program and their root attributes.
inline constexpr wchar_t kServerConfFile[] = L"server_conf.txt";
inline constexpr wchar_t kGlobalConfFile[] = L"global_conf.txt";
inline constexpr char kServerConfLogLevel[] = "kNIMSDKLogLevel";
inline constexpr char kServerConfLimitFileSize[] = "LimitFileSize";

// Threads.
inline constexpr char kMainThreadName[] = "MainThread";
inline constexpr char kMiscThreadName[] = "Global Misc Thread";
inline constexpr char kDbThreadName[] = "Database Thread";

// The crash report box of the start after a crash.
inline constexpr wchar_t kCrashTextHead[] = L"程序崩溃了，崩溃日志(";
inline constexpr wchar_t kCrashTextMid[] = L"):";
inline constexpr wchar_t kCrashOpenButton[] = L"打开";
inline constexpr wchar_t kCrashCancelButton[] = L"取消";

// The exit code and prompt when the skins cannot be read: no window could ever show, and the
// path of what is missing follows the prompt.
inline constexpr int kExitSkinsUnreadable = 1;
inline constexpr char kSkinsUnreadableLog[] = "talvo: cannot start: ";
inline constexpr wchar_t kSkinsUnreadableText[] = L"程序的界面文件缺失或无法读取，请重新安装程序。\n";

// Log lines of the start and stop.
inline constexpr wchar_t kLogMiscCleanup[] = L"MiscThread Cleanup";
inline constexpr wchar_t kLogDbCleanup[] = L"DBThread Cleanup";
inline constexpr wchar_t kLogAppExit[] = L"app exit";

// Environment markers a relaunching process leaves for the program it starts (the relaunch
// mark itself, which makes the new copy wait for the old one's lock, is nos::kRelaunchEnvVar).
// Set when the crash handler started this process; a crash relaunch that crashes again early
// is not relaunched once more.
inline constexpr char kCrashRelaunchEnvVar[] = "TALVO_CRASH_RELAUNCH";

}  // namespace app_names
