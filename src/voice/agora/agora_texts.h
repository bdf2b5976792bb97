// The Agora engine's vocabulary: parameter keys and texts the engine applies, and its log lines.
#pragma once

namespace agora_text {

// SetLogFile appends this to the data directory's text as it is and adds no separator.
inline constexpr char kLogFileName[] = "AgoraSDK.log";
inline constexpr char kLogFileKey[] = "rtc.log_file";
// A complete JSON object for setParameters, unlike the bare keys here, which go with a separate
// value to setInt, setString or setObject.
inline constexpr char kLoopbackRecording[] = R"({"che.audio.loopback.recording":true})";
inline constexpr char kPlayoutSignalVolumeKey[] = "che.audio.playout.signal.volume";
// The cap on the user's setting: 900 reaches the engine as 400, while 250 passes unchanged.
inline constexpr int kMaxPlayoutSignalVolume = 400;
inline constexpr char kSpecifyCodec[] = R"({"che.audio.specify.codec":"HEAAC_2ch"})";
inline constexpr char kVolumeIndicationKey[] = "che.audio.volume_indication";
// Takes the interval first, then the smoothing; with the values below it becomes
// {"interval":1000,"smooth":3}.
inline constexpr char kVolumeIndicationFormat[] = R"({"interval":%d,"smooth":%d})";
inline constexpr int kVolumeIndicationIntervalMs = 1000;
inline constexpr int kVolumeIndicationSmooth = 3;
// Both places get the same bare word, true or false, unquoted so that it reads as a JSON boolean.
inline constexpr char kMuteMeFormat[] = R"({"rtc.audio.mute_me":%s,"che.audio.mute_me":%s})";
inline constexpr char kJoinInfo[] = R"({"owner":true,"width":640,"height":480,"bitrate":500})";

// User settings of section "General".
inline constexpr wchar_t kEnableLoopBackSetting[] = L"enable_loop_back";
// The same text as kPlaybackSignalVolumeKey in voice_window_names.h; change both together, or Init
// looks under another key.
inline constexpr wchar_t kPlaybackSignalVolumeSetting[] = L"PlaybackSignalVolume";

inline constexpr wchar_t kAdjustSignalVolumeFailedLog[] = L"adjustPlaybackSignalVolume failed!";
// Ours.
inline constexpr wchar_t kNoEngineLog[] = L"AgoraAudioSupport::Init: no engine: {0}";
inline constexpr wchar_t kJoinLog[] = L"AgoraAudioSupport::JoinChannel roomId = {0}, uid = {1}, ret = {2}";
inline constexpr wchar_t kChannelTooLongLog[] = L"AgoraAudioSupport::JoinChannel roomId = {0}: longer than a channel name may be";
inline constexpr wchar_t kLogPathTooLongLog[] = L"AgoraAudioSupport::Init: log path too long: {0}";
inline constexpr wchar_t kStaleJoinLog[] = L"CAGEngineEventHandler: join of {0} without an engine in the room, dropped";

}  // namespace agora_text
