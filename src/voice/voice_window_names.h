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
