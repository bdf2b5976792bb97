// libnim_audio's entry points.
#include <string>
#include <type_traits>

#include "platform/base/string_util.h"
#include "platform/nim/c_api/nim_audio_def.h"
#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/sdk/audio/audio_module.h"

namespace {

using nim_audio_sdk::AudioModule;
using nim_audio_sdk::Notices;

AudioModule& Module() { return AudioModule::Instance(); }

// Building a std::string from a null pointer is undefined, so null becomes empty text and the
// module cannot tell the two apart. The copy also frees the caller from keeping its buffer after
// the call returns, while the work is done later on the module's thread.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// A null path reaches Init as an empty folder.
NIM_SDK_EXPORT bool nim_audio_init_module(const wchar_t* user_data_parent_path) {
  return Module().Init(user_data_parent_path ? nbase::WideToUTF8(user_data_parent_path) : "");
}

NIM_SDK_EXPORT void nim_audio_uninit_module() { Module().Uninit(); }

// The member pointer picks the slot and must agree with the callback's type, or the call does not
// compile. Slots of the same type, such as start_play and stop_play, can still be swapped
// unnoticed. Registering again replaces the earlier callback, and null clears it.
NIM_SDK_EXPORT void nim_audio_reg_start_play_cb(nim_audio_play_cb cb) { Module().SetNotice(&Notices::start_play, cb); }
NIM_SDK_EXPORT void nim_audio_reg_stop_play_cb(nim_audio_play_cb cb) { Module().SetNotice(&Notices::stop_play, cb); }
NIM_SDK_EXPORT void nim_audio_reg_start_capture_cb(nim_audio_res_cb cb) {
  Module().SetNotice(&Notices::start_capture, cb);
}
NIM_SDK_EXPORT void nim_audio_reg_stop_capture_cb(nim_audio_stop_capture_cb cb) {
  Module().SetNotice(&Notices::stop_capture, cb);
}
NIM_SDK_EXPORT void nim_audio_reg_cancel_audio_cb(nim_audio_res_cb cb) { Module().SetNotice(&Notices::cancel_audio, cb); }
NIM_SDK_EXPORT void nim_audio_reg_enum_capture_device_cb(nim_audio_enum_device_cb cb) {
  Module().SetNotice(&Notices::enum_capture_device, cb);
}

// True says only that the module was running and took the request; whether the file could be
// played is not known yet at this point.
NIM_SDK_EXPORT bool nim_audio_start_play(const char* file_path, const char* call_id, const char* res_id) {
  return Module().StartPlay(Text(file_path), Text(call_id), Text(res_id));
}
NIM_SDK_EXPORT bool nim_audio_stop_play() { return Module().StopPlay(); }
NIM_SDK_EXPORT bool nim_audio_start_capture(const char* call_id, const char* res_id, const char* capture_device) {
  return Module().StartCapture(Text(call_id), Text(res_id), Text(capture_device));
}
NIM_SDK_EXPORT bool nim_audio_stop_capture() { return Module().StopCapture(); }
// Acts on the recording, not on a clip being played, despite the general name.
NIM_SDK_EXPORT bool nim_audio_cancel_audio() { return Module().CancelCapture(); }
NIM_SDK_EXPORT bool nim_audio_enum_capture_device() { return Module().EnumCaptureDevices(); }
// Gives a result code instead of a bool. A null or empty path is answered before the module is
// asked, so it yields kNIMAudioResBadFile even when the module is not running.
NIM_SDK_EXPORT int nim_audio_play_sound(const char* wav_path) {
  if (!wav_path || !*wav_path) return kNIMAudioResBadFile;
  return Module().PlaySound(wav_path);
}

// Each function is checked against the pointer type the C header declares for it. A program that
// looks the functions up by name calls through those types, and nothing else would notice a
// parameter changed on one side only. A new entry point needs its own line here.
static_assert(std::is_same_v<decltype(&nim_audio_init_module), nim_audio_init_module_func>);
static_assert(std::is_same_v<decltype(&nim_audio_uninit_module), nim_audio_uninit_module_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_start_play_cb), nim_audio_reg_start_play_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_stop_play_cb), nim_audio_reg_stop_play_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_start_capture_cb), nim_audio_reg_start_capture_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_stop_capture_cb), nim_audio_reg_stop_capture_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_cancel_audio_cb), nim_audio_reg_cancel_audio_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_reg_enum_capture_device_cb), nim_audio_reg_enum_capture_device_cb_func>);
static_assert(std::is_same_v<decltype(&nim_audio_start_play), nim_audio_start_play_func>);
static_assert(std::is_same_v<decltype(&nim_audio_stop_play), nim_audio_stop_play_func>);
static_assert(std::is_same_v<decltype(&nim_audio_start_capture), nim_audio_start_capture_func>);
static_assert(std::is_same_v<decltype(&nim_audio_stop_capture), nim_audio_stop_capture_func>);
static_assert(std::is_same_v<decltype(&nim_audio_cancel_audio), nim_audio_cancel_audio_func>);
static_assert(std::is_same_v<decltype(&nim_audio_enum_capture_device), nim_audio_enum_capture_device_func>);
static_assert(std::is_same_v<decltype(&nim_audio_play_sound), nim_audio_play_sound_func>);
