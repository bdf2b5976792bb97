// The kit's module: its API under C names for the program's loader (hook_module_entry.h).
#include <type_traits>

#include "platform/audiohook/hook_module_entry.h"
#include "platform/audiohook/zego_audio_hook.h"

// C linkage keeps the names unmangled, so dlsym finds them by plain text; default visibility
// exports them even where the build hides symbols.
#define TALVO_HOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace hook = ZEGO::AUDIOHOOK;

// The name must equal the string in kInitEntry, and likewise for the functions below. The asserts
// at the end compare types, not names: a renamed function still compiles, but the loader then
// drops the whole module, since it wants every entry.
TALVO_HOOK_EXPORT bool talvo_audio_hook_init() { return hook::InitAuidoHook(); }

TALVO_HOOK_EXPORT bool talvo_audio_hook_start(const char* player_path, const char* library_path) {
  return hook::StartAudioHook(player_path, library_path);
}

TALVO_HOOK_EXPORT bool talvo_audio_hook_start_record() { return hook::StartAudioRecord(); }

TALVO_HOOK_EXPORT void talvo_audio_hook_get_data(unsigned char* data, int* length, int* sample_rate,
                                                 int* channels) {
  hook::GetAUXData(data, length, sample_rate, channels);
}

TALVO_HOOK_EXPORT bool talvo_audio_hook_stop_record() { return hook::StopAudioRecord(); }

TALVO_HOOK_EXPORT void talvo_audio_hook_uninit() { hook::UnInitAudioHook(); }

// The loader calls them through these types.
static_assert(std::is_same_v<decltype(&talvo_audio_hook_init), audiohook::InitFn>);
// dlsym returns an untyped pointer, so a changed signature would go unnoticed in the loader; here
// it stops the build.
static_assert(std::is_same_v<decltype(&talvo_audio_hook_start), audiohook::StartHookFn>);
static_assert(std::is_same_v<decltype(&talvo_audio_hook_start_record), audiohook::StartRecordFn>);
static_assert(std::is_same_v<decltype(&talvo_audio_hook_get_data), audiohook::GetDataFn>);
static_assert(std::is_same_v<decltype(&talvo_audio_hook_stop_record), audiohook::StopRecordFn>);
static_assert(std::is_same_v<decltype(&talvo_audio_hook_uninit), audiohook::UninitFn>);
