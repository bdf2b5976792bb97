// A stand-in libnim_audio: every entry point records its name; initialisation answers as the
// test says. Built whole, or without the device-list registration (FAKE_AUDIO_WITHOUT_ENUM_CB).
#include "fake_nim_audio.h"

#include <mutex>

#include "platform/base/string_util.h"
#include "platform/nim/c_api/nim_audio_def.h"
#include "platform/nim/c_api/nim_export.h"

namespace {

// Shared by the exported entry points and the test's control functions, with the mutex guarding
// both fields. Nothing clears the calls, so a test compares the whole history or counts from a
// size it noted earlier.
struct State {
  std::mutex mutex;
  std::vector<std::string> calls;
  bool init_result = true;
};

State& GetState() {
  static State state;
  return state;
}

// Takes the lock itself, and the mutex is not recursive: calling this with the lock held would
// hang.
void Record(std::string call) {
  std::lock_guard lock(GetState().mutex);
  GetState().calls.push_back(std::move(call));
}

// A registration records whether it was given a handler.
template <typename Handler>
void RecordRegistration(const char* name, Handler handler) {
  // A missing handler adds " null" to the name, so a test that expects the bare name also checks
  // that a handler was passed.
  Record(std::string(name) + (handler ? "" : " null"));
}

}  // namespace

// Hands out a copy made under the lock, so the caller's list does not grow with later calls.
std::vector<std::string> FakeAudioCalls() {
  std::lock_guard lock(GetState().mutex);
  return GetState().calls;
}

// The answer stays in force until it is set again; a call to the module does not use it up.
void FakeAudioSetInitResult(bool result) {
  std::lock_guard lock(GetState().mutex);
  GetState().init_result = result;
}

// Records before taking the lock, because Record locks too. A null folder is recorded like an
// empty one, as the name and a space. The call is recorded even when the answer is false.
NIM_SDK_EXPORT bool nim_audio_init_module(const wchar_t* folder) {
  Record(std::string("nim_audio_init_module ") + nbase::WideToUTF8(folder ? folder : L""));
  std::lock_guard lock(GetState().mutex);
  return GetState().init_result;
}
NIM_SDK_EXPORT void nim_audio_uninit_module() { Record("nim_audio_uninit_module"); }
// __func__ is the function's own name, so the recorded text follows the entry point if it is
// renamed.
NIM_SDK_EXPORT void nim_audio_reg_start_play_cb(nim_audio_play_cb cb) { RecordRegistration(__func__, cb); }
NIM_SDK_EXPORT void nim_audio_reg_stop_play_cb(nim_audio_play_cb cb) { RecordRegistration(__func__, cb); }
NIM_SDK_EXPORT void nim_audio_reg_start_capture_cb(nim_audio_res_cb cb) { RecordRegistration(__func__, cb); }
NIM_SDK_EXPORT void nim_audio_reg_stop_capture_cb(nim_audio_stop_capture_cb cb) { RecordRegistration(__func__, cb); }
NIM_SDK_EXPORT void nim_audio_reg_cancel_audio_cb(nim_audio_res_cb cb) { RecordRegistration(__func__, cb); }
#ifndef FAKE_AUDIO_WITHOUT_ENUM_CB
NIM_SDK_EXPORT void nim_audio_reg_enum_capture_device_cb(nim_audio_enum_device_cb cb) {
  RecordRegistration(__func__, cb);
}
#endif
// Only the name is kept; the arguments are dropped.
NIM_SDK_EXPORT bool nim_audio_start_play(const char*, const char*, const char*) {
  Record(__func__);
  return true;
}
NIM_SDK_EXPORT bool nim_audio_stop_play() {
  Record(__func__);
  return true;
}
NIM_SDK_EXPORT bool nim_audio_start_capture(const char*, const char*, const char*) {
  Record(__func__);
  return true;
}
NIM_SDK_EXPORT bool nim_audio_stop_capture() {
  Record(__func__);
  return true;
}
NIM_SDK_EXPORT bool nim_audio_cancel_audio() {
  Record(__func__);
  return true;
}
NIM_SDK_EXPORT bool nim_audio_enum_capture_device() {
  Record(__func__);
  return true;
}
// Unlike the other play and capture calls, this one records its argument, so tests can check which
// sound was asked for.
NIM_SDK_EXPORT int nim_audio_play_sound(const char* wav_path) {
  Record(std::string(__func__) + " " + (wav_path ? wav_path : ""));
  return 0;
}
