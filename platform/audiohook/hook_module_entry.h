// The entry points of the music-capture kit's module (libzego_audio_hook.so beside the
// program): the kit's API as C functions, which the program's loader (hook_loader.cpp) looks
// up by these names. The same calls, the same meaning as in zego_audio_hook.h.
#pragma once

namespace audiohook {

inline constexpr char kModuleFile[] = "libzego_audio_hook.so";
inline constexpr char kInitEntry[] = "talvo_audio_hook_init";
inline constexpr char kStartHookEntry[] = "talvo_audio_hook_start";
inline constexpr char kStartRecordEntry[] = "talvo_audio_hook_start_record";
inline constexpr char kGetDataEntry[] = "talvo_audio_hook_get_data";
inline constexpr char kStopRecordEntry[] = "talvo_audio_hook_stop_record";
inline constexpr char kUninitEntry[] = "talvo_audio_hook_uninit";

using InitFn = bool (*)();
using StartHookFn = bool (*)(const char* player_path, const char* library_path);
using StartRecordFn = bool (*)();
using GetDataFn = void (*)(unsigned char* data, int* length, int* sample_rate, int* channels);
using StopRecordFn = bool (*)();
using UninitFn = void (*)();

}  // namespace audiohook
