// Keys of the settings files (section "General" of "config.ini").
#pragma once

namespace config_keys {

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

}  // namespace config_keys
