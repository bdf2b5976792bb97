// libnim_audio: the IM SDK's audio module. Voice clips are recorded from the configured input
// end into Ogg Opus files (48 kHz mono) and played into the configured output end (the media
// core's ends, platform/media/end_config.h). Each operation is answered by exactly one call of
// its notice, on the module's own thread, in call order; no notice runs after
// "nim_audio_uninit_module" has returned. Texts passed to a notice are valid during the call.
#pragma once

#include <stdbool.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

enum NIMAudioResCode {
  kNIMAudioResSuccess = 200,
  kNIMAudioResBadFile = 400,       // a clip that is no Ogg Opus file, or an empty path
  kNIMAudioResNotFound = 404,      // no such clip; nothing to stop or cancel
  kNIMAudioResBusy = 409,          // a capture is already under way
  kNIMAudioResDeviceError = 500,   // the device refused, or the clip could not be written
  kNIMAudioResNotStarted = 503,    // nim_audio_play_sound: the module is not started
};

// Keys of a capture device in the device list (a JSON array of objects).
#define kNIMAudioDeviceId "id"
#define kNIMAudioDeviceName "name"

// The clip's file extension.
#define kNIMAudioClipExt "ogg"

// start_capture, cancel_audio: the result.
typedef void (*nim_audio_res_cb)(int res_code);
// start_play (200: playing), stop_play (200: played to the end or stopped): the clip's path and
// the ids the play was started with.
typedef void (*nim_audio_play_cb)(int res_code, const char* file_path, const char* call_id,
                                  const char* res_id);
// stop_capture: the clip (path, extension, size in bytes, length in ms) and the ids the capture
// was started with; on failure the texts are empty and the numbers 0.
typedef void (*nim_audio_stop_capture_cb)(int res_code, const char* call_id, const char* res_id,
                                          const char* file_path, const char* file_ext,
                                          int64_t file_size, int duration_ms);
// enum_capture_device: the devices as JSON text (an empty array without a sound server).
typedef void (*nim_audio_enum_device_cb)(int res_code, const char* devices);

// Starts (or restarts, for another folder) the module: clips go to "<folder>/audio/", made when
// missing. False for an empty folder, one that cannot be made or written, or no sound loop.
typedef bool (*nim_audio_init_module_func)(const wchar_t* user_data_parent_path);
// Stops capture (its clip deleted) and play, answers what is pending, and ends the module's
// thread.
typedef void (*nim_audio_uninit_module_func)();

typedef void (*nim_audio_reg_start_play_cb_func)(nim_audio_play_cb cb);
typedef void (*nim_audio_reg_stop_play_cb_func)(nim_audio_play_cb cb);
typedef void (*nim_audio_reg_start_capture_cb_func)(nim_audio_res_cb cb);
typedef void (*nim_audio_reg_stop_capture_cb_func)(nim_audio_stop_capture_cb cb);
typedef void (*nim_audio_reg_cancel_audio_cb_func)(nim_audio_res_cb cb);
typedef void (*nim_audio_reg_enum_capture_device_cb_func)(nim_audio_enum_device_cb cb);

// The operations answer false, and no notice follows, when the module is not started.
// Plays a clip; a play under way is stopped first (its stop_play notice comes first).
typedef bool (*nim_audio_start_play_func)(const char* file_path, const char* call_id,
                                          const char* res_id);
typedef bool (*nim_audio_stop_play_func)();
// Records a new clip from the input end ("" for the default device).
typedef bool (*nim_audio_start_capture_func)(const char* call_id, const char* res_id,
                                             const char* capture_device);
// Ends the capture and keeps the clip.
typedef bool (*nim_audio_stop_capture_func)();
// Ends the capture and deletes the clip.
typedef bool (*nim_audio_cancel_audio_func)();
typedef bool (*nim_audio_enum_capture_device_func)();
// Plays a sound of the program (a WAV file of 48 kHz, any channels) once on the output end, in
// place of what plays: a clip playing is stopped (its stop_play notice follows), a sound
// playing starts again with the new one. No notice of its own. The file is read before it
// answers: 0 when it plays, kNIMAudioResNotFound for no such file, kNIMAudioResBadFile for
// one it cannot play (or no path), kNIMAudioResNotStarted while the module is not started.
typedef int (*nim_audio_play_sound_func)(const char* wav_path);

#ifdef __cplusplus
}
#endif
