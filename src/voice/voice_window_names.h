// The names of the voice windows: skins, controls, settings and texts.
#pragma once

namespace voice_window_names {

// The player selection window.
inline constexpr wchar_t kSelectPlayerClass[] = L"SelectMusicPlayerForm";
inline constexpr wchar_t kSelectPlayerSkinFolder[] = L"ruzerazo";
inline constexpr wchar_t kSelectPlayerSkin[] = L"select_music_player.xml";
inline constexpr wchar_t kPlayerPathEdit[] = L"edit_exe_path";
inline constexpr wchar_t kConfirmButton[] = L"btn_confirm";
// The user setting that remembers the last player capture started with.
inline constexpr wchar_t kMusicPlayerPathKey[] = L"MusicPlayerPath";
// The program's own executable name as the selection refuses it.
inline constexpr wchar_t kOwnProgramName[] = L"talvo.exe";

}  // namespace voice_window_names

namespace voice_window_names {

// The audio settings windows.
inline constexpr wchar_t kAudioSettingClass[] = L"AudioSettingForm";
inline constexpr wchar_t kAgoraAudioSettingClass[] = L"AgoraAudioSettingForm";
inline constexpr wchar_t kAudioSettingSkinFolder[] = L"video";
inline constexpr wchar_t kAudioSettingSkin[] = L"audio_setting.xml";
inline constexpr wchar_t kAgoraAudioSettingSkin[] = L"agora_audio_setting.xml";
inline constexpr wchar_t kOutputAudio[] = L"output_audio";
inline constexpr wchar_t kOutputSilent[] = L"output_silent";
inline constexpr wchar_t kOutputVolume[] = L"output_volumn";
inline constexpr wchar_t kInputAudio[] = L"input_audio";
inline constexpr wchar_t kInputSilent[] = L"input_silent";
inline constexpr wchar_t kInputVolume[] = L"input_volumn";
inline constexpr wchar_t kCaptureStereo[] = L"enable_capture_stereo";
inline constexpr wchar_t kMusicVolume[] = L"bgm_volumn";
inline constexpr wchar_t kMusicSilent[] = L"bgm_silent";
inline constexpr wchar_t kMixingVolume[] = L"mixing_volume";
// The last playback volume set, as a decimal integer.
inline constexpr wchar_t kPlaybackSignalVolumeKey[] = L"PlaybackSignalVolume";
// Device list items.
inline constexpr wchar_t kItemClass[] = L"listitem";
inline constexpr int kItemHeight = 30;
inline constexpr wchar_t kItemPadding[] = L"10,1,30,1";
// The Agora lists' first item: the system's default device.
inline constexpr wchar_t kAgoraDefaultDevice[] = L"Windows 默认设备";

}  // namespace voice_window_names
