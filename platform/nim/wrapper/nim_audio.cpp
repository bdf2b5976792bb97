/*
 * Wraps the audio module's C entry points, which are looked up by name, and brings the module's
 * notices to the UI thread. Register keeps the program's handler in the shared Handlers and gives
 * the module a plain function; when the module calls that function, it copies the arguments and
 * PostNotice posts the handler with them. Cleanup raises a generation number, so that handlers
 * posted earlier are dropped when their turn comes. Commands look up their entry point on each
 * call and report failure when it is missing.
 */
#include "platform/nim/wrapper/nim_audio.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/json_reader.h"
#include "platform/nim/c_api/nim_audio_def.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim_audio {

namespace {

using nim::SdkLibrary;
using nim::SdkLoader;

// The entry points, looked up together: the module is used whole or not at all.
constexpr const char* kEntryPoints[] = {
    "nim_audio_init_module",          "nim_audio_uninit_module",
    "nim_audio_reg_start_play_cb",    "nim_audio_reg_stop_play_cb",
    "nim_audio_reg_start_capture_cb", "nim_audio_reg_stop_capture_cb",
    "nim_audio_reg_cancel_audio_cb",  "nim_audio_reg_enum_capture_device_cb",
    "nim_audio_start_play",           "nim_audio_stop_play",
    "nim_audio_start_capture",        "nim_audio_stop_capture",
    "nim_audio_cancel_audio",         "nim_audio_enum_capture_device",
    "nim_audio_play_sound",
};

// One set for the whole process. The mutex guards every field, since the module's thread reads the
// handlers while the program registers them or cleans up.
struct Handlers {
  std::mutex mutex;
  std::uint64_t generation = 1;  // bumped by Cleanup: handlers posted before it are skipped
  Audio::PlayCallback start_play;
  Audio::PlayCallback stop_play;
  Audio::ResultCallback start_capture;
  Audio::StopCaptureCallback stop_capture;
  Audio::ResultCallback cancel_audio;
  Audio::EnumDeviceCallback enum_capture_device;
};

Handlers& GetHandlers() {
  static Handlers* handlers = new Handlers();  // the module's thread may call in during exit
  return *handlers;
}

template <typename F>
F Entry(const char* name) {
  return SdkLoader::GetFunction<F>(SdkLibrary::kNimAudio, name);
}

// Posts the notice's handler to the UI thread with what the notice said, read here.
template <typename Handler, typename... Args>
void PostNotice(Handler Handlers::*member, Args... args) {
  // The handler and the generation are copied under one lock, so they belong together; a later
  // registration does not change what is already posted.
  Handler handler;
  std::uint64_t generation = 0;
  {
    Handlers& handlers = GetHandlers();
    std::lock_guard lock(handlers.mutex);
    handler = handlers.*member;
    generation = handlers.generation;
  }
  if (!handler) return;
  nim::PostToUi([generation, handler = std::move(handler), args...] {
    {
      // Checked when the task runs, not when it is posted: a notice posted in generation 1 is
      // skipped if Cleanup has raised it to 2 in the meantime.
      Handlers& handlers = GetHandlers();
      std::lock_guard lock(handlers.mutex);
      if (handlers.generation != generation) return;
    }
    // Called after the lock is released, so a handler may itself register callbacks or call
    // Cleanup without blocking on the mutex.
    handler(args...);
  });
}

// Makes a copy while the module's call is still running, so the posted handler does not depend on
// the module's buffers. Null becomes "", as a std::string must not be built from a null pointer.
std::string Text(const char* text) { return text ? text : ""; }

void OnStartPlay(int code, const char* path, const char* call_id, const char* res_id) {
  PostNotice(&Handlers::start_play, code, Text(path), Text(call_id), Text(res_id));
}
void OnStopPlay(int code, const char* path, const char* call_id, const char* res_id) {
  PostNotice(&Handlers::stop_play, code, Text(path), Text(call_id), Text(res_id));
}
void OnStartCapture(int code) { PostNotice(&Handlers::start_capture, code); }
void OnStopCapture(int code, const char* call_id, const char* res_id, const char* path, const char* ext,
                   int64_t size, int duration_ms) {
  // Filled by position, so the order here has to follow the fields of AudioClip.
  const AudioClip clip{Text(call_id), Text(res_id), Text(path), Text(ext), size, duration_ms};
  PostNotice(&Handlers::stop_capture, code, clip);
}
void OnCancelAudio(int code) { PostNotice(&Handlers::cancel_audio, code); }
void OnEnumDevices(int code, const char* devices) {
  // The text is parsed on the calling thread; the UI thread receives the finished list.
  PostNotice(&Handlers::enum_capture_device, code, Audio::ParseDevices(Text(devices)));
}

// Stores the program's handler and hands the module the notice's reader.
template <typename Handler, typename RegFunc, typename Notice>
bool Register(Handler Handlers::*member, const Handler& handler, const char* name, Notice notice) {
  // Looked up before anything is stored, so a failed registration leaves the earlier handler in
  // place.
  auto reg = Entry<RegFunc>(name);
  if (!reg) return false;
  {
    // Stored before `reg` is called, so that a notice arriving at once finds its handler. The lock
    // ends before that call, because a notice raised from inside it would take the same mutex in
    // PostNotice.
    Handlers& handlers = GetHandlers();
    std::lock_guard lock(handlers.mutex);
    handlers.*member = handler;
  }
  reg(notice);
  return true;
}

}  // namespace

// Checks every name before starting the module, so a library that lacks one is refused without
// being half used. The last lookup needs no null check, as the loop has just found that entry.
bool Audio::Init(const std::wstring& user_data_parent_path) {
  for (const char* name : kEntryPoints) {
    if (!SdkLoader::GetFunction(SdkLibrary::kNimAudio, name)) return false;
  }
  return Entry<nim_audio_init_module_func>("nim_audio_init_module")(user_data_parent_path.c_str());
}

void Audio::Cleanup() {
  // Nothing is looked up in a library that was never loaded. The module is shut down before the
  // generation is raised, so notices it posts while stopping are dropped as well.
  if (SdkLoader::IsLoaded(SdkLibrary::kNimAudio)) {
    if (auto uninit = Entry<nim_audio_uninit_module_func>("nim_audio_uninit_module")) uninit();
  }
  Handlers& handlers = GetHandlers();
  std::lock_guard lock(handlers.mutex);
  // The handlers themselves stay: a notice that comes in after this carries the new generation and
  // still reaches them.
  ++handlers.generation;
}

// The field, the entry point's name and the notice function must match in each of these calls.
// Start and stop share one handler type, so a swapped field would still compile.
bool Audio::RegStartPlayCb(const PlayCallback& callback) {
  return Register<PlayCallback, nim_audio_reg_start_play_cb_func>(&Handlers::start_play, callback,
                                                                  "nim_audio_reg_start_play_cb", OnStartPlay);
}

bool Audio::RegStopPlayCb(const PlayCallback& callback) {
  return Register<PlayCallback, nim_audio_reg_stop_play_cb_func>(&Handlers::stop_play, callback,
                                                                 "nim_audio_reg_stop_play_cb", OnStopPlay);
}

bool Audio::RegStartCaptureCb(const ResultCallback& callback) {
  return Register<ResultCallback, nim_audio_reg_start_capture_cb_func>(
      &Handlers::start_capture, callback, "nim_audio_reg_start_capture_cb", OnStartCapture);
}

bool Audio::RegStopCaptureCb(const StopCaptureCallback& callback) {
  return Register<StopCaptureCallback, nim_audio_reg_stop_capture_cb_func>(
      &Handlers::stop_capture, callback, "nim_audio_reg_stop_capture_cb", OnStopCapture);
}

bool Audio::RegCancelAudioCb(const ResultCallback& callback) {
  return Register<ResultCallback, nim_audio_reg_cancel_audio_cb_func>(
      &Handlers::cancel_audio, callback, "nim_audio_reg_cancel_audio_cb", OnCancelAudio);
}

bool Audio::RegEnumCaptureDeviceCb(const EnumDeviceCallback& callback) {
  return Register<EnumDeviceCallback, nim_audio_reg_enum_capture_device_cb_func>(
      &Handlers::enum_capture_device, callback, "nim_audio_reg_enum_capture_device_cb", OnEnumDevices);
}

// In these commands false means either that the entry point is missing or that the module refused.
bool Audio::PlayAudio(const std::string& file_path, const std::string& call_id, const std::string& res_id) {
  auto play = Entry<nim_audio_start_play_func>("nim_audio_start_play");
  return play && play(file_path.c_str(), call_id.c_str(), res_id.c_str());
}

bool Audio::StopPlayAudio() {
  auto stop = Entry<nim_audio_stop_play_func>("nim_audio_stop_play");
  return stop && stop();
}

bool Audio::StartCapture(const std::string& call_id, const std::string& res_id, const std::string& capture_device) {
  auto start = Entry<nim_audio_start_capture_func>("nim_audio_start_capture");
  return start && start(call_id.c_str(), res_id.c_str(), capture_device.c_str());
}

bool Audio::StopCapture() {
  auto stop = Entry<nim_audio_stop_capture_func>("nim_audio_stop_capture");
  return stop && stop();
}

bool Audio::CancelAudio() {
  auto cancel = Entry<nim_audio_cancel_audio_func>("nim_audio_cancel_audio");
  return cancel && cancel();
}

// The result only tells whether the request was taken. The devices arrive through the handler set
// with RegEnumCaptureDeviceCb; with none set, PostNotice drops them.
bool Audio::EnumCaptureDevice() {
  auto enumerate = Entry<nim_audio_enum_capture_device_func>("nim_audio_enum_capture_device");
  return enumerate && enumerate();
}

// Returns the module's own code, or kNoEntryPoint when there is no function to call.
int Audio::PlaySound(const std::string& wav_path) {
  auto play = Entry<nim_audio_play_sound_func>("nim_audio_play_sound");
  return play ? play(wav_path.c_str()) : kNoEntryPoint;
}

bool Audio::CanPlaySound() {
  return SdkLoader::GetFunction(SdkLibrary::kNimAudio, "nim_audio_play_sound") != nullptr;
}

// Text that is not a JSON array gives an empty list. A device without a text id is skipped, while
// one without a text name is kept with an empty name: of two items, one with only an id and one
// with only a name, the first remains.
std::vector<CaptureDevice> Audio::ParseDevices(const std::string& json) {
  std::vector<CaptureDevice> devices;
  const std::optional<Json::Value> list = nbase::ReadJson(json);
  if (!list || !list->isArray()) return devices;
  for (const Json::Value& item : *list) {
    if (!item.isObject() || !item[kNIMAudioDeviceId].isString()) continue;
    const Json::Value& name = item[kNIMAudioDeviceName];
    devices.push_back({item[kNIMAudioDeviceId].asString(), name.isString() ? name.asString() : ""});
  }
  return devices;
}

}  // namespace nim_audio
