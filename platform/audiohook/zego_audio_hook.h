// The music-capture kit: captures what one music player plays and buffers it for the SDK's
// aux input. Every call may come from any thread; GetAUXData never waits for the others.
//
//   InitAuidoHook();
//   if (StartAudioHook(player_path, library_path) && StartAudioRecord()) ... GetAUXData(...) ...
//   StopAudioRecord();
//   UnInitAudioHook();
//
// StartAudioHook is false, and sets nothing up, when the capture library file is missing, the
// player path names no executable file, or the player's sound cannot be routed (no sound
// server and no TALVO_MUSIC_SOURCE). A second start stops the first: one player at a time.
#pragma once

namespace ZEGO {
namespace AUDIOHOOK {

bool InitAuidoHook();
bool StartAudioHook(const char* player_path, const char* library_path);
bool StartAudioRecord();
// At most *length bytes of 16-bit PCM into data; *length becomes what was written, with its
// rate and channel count. Silence while the player is quiet; 0 bytes when not recording.
void GetAUXData(unsigned char* data, int* length, int* sample_rate, int* channels);
bool StopAudioRecord();
// Puts the player's streams back and releases everything the kit set up.
void UnInitAudioHook();

}  // namespace AUDIOHOOK
}  // namespace ZEGO
