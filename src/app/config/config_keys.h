// The configuration files: the two "config.ini" settings files with their keys, and the XML
// files next to the program with their attributes.
#pragma once

namespace config_keys {

// Settings file (in the application-data folder and in each account's folder).
inline constexpr wchar_t kConfigFileName[] = L"config.ini";
inline constexpr char kConfigSection[] = "General";

// Global file.
inline constexpr wchar_t kUserId[] = L"UserID";
inline constexpr wchar_t kUdid[] = L"UDID";
inline constexpr wchar_t kLoginTime[] = L"LTIME";
inline constexpr wchar_t kApiHostType[] = L"api_host_type";
inline constexpr wchar_t kMsgSwitch[] = L"msg_switch";
inline constexpr wchar_t kQuitType[] = L"quit_type";

// Per-account file.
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

}  // namespace config_keys
