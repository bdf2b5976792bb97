// The program's side of the music-capture kit: the kit and the sound libraries under it
// (PulseAudio, the media core) live in a module beside the program, loaded at the kit's first
// call, so a program that never captures music never loads them.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/audiohook/hook_module_entry.h"
#include "platform/audiohook/music_ring.h"
#include "platform/audiohook/zego_audio_hook.h"
#include "platform/os/folders.h"

namespace ZEGO {
namespace AUDIOHOOK {

namespace {

struct Module {
  audiohook::InitFn init = nullptr;
  audiohook::StartHookFn start_hook = nullptr;
  audiohook::StartRecordFn start_record = nullptr;
  audiohook::GetDataFn get_data = nullptr;
  audiohook::StopRecordFn stop_record = nullptr;
  audiohook::UninitFn uninit = nullptr;
};

template <typename Fn>
bool Find(void* library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(::dlsym(library, name));
  return *fn != nullptr;
}

std::optional<Module> Load() {
  const std::string path = nos::GetProgramDir() + audiohook::kModuleFile;
  // Kept for the life of the process: the SDK's audio thread may read through it until exit.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  Module module;
  if (library && Find(library, audiohook::kInitEntry, &module.init) &&
      Find(library, audiohook::kStartHookEntry, &module.start_hook) &&
      Find(library, audiohook::kStartRecordEntry, &module.start_record) &&
      Find(library, audiohook::kGetDataEntry, &module.get_data) &&
      Find(library, audiohook::kStopRecordEntry, &module.stop_record) &&
      Find(library, audiohook::kUninitEntry, &module.uninit)) {
    return module;
  }
  const char* error = ::dlerror();
  std::fprintf(stderr, "music capture kit not loaded: %s %s\n", path.c_str(), error ? error : "");
  return std::nullopt;
}

// Set once the module has loaded; read without waiting by GetAUXData.
std::atomic<const Module*> g_loaded{nullptr};

// Loads the module at the first call (later calls wait for that one); null when it cannot.
const Module* LoadedModule() {
  static const std::optional<Module> module = Load();
  if (!module) return nullptr;
  g_loaded.store(&*module, std::memory_order_release);
  return &*module;
}

}  // namespace

bool InitAuidoHook() {
  const Module* module = LoadedModule();
  return module && module->init();
}

bool StartAudioHook(const char* player_path, const char* library_path) {
  const Module* module = LoadedModule();
  return module && module->start_hook(player_path, library_path);
}

bool StartAudioRecord() {
  const Module* module = LoadedModule();
  return module && module->start_record();
}

void GetAUXData(unsigned char* data, int* length, int* sample_rate, int* channels) {
  if (const Module* module = g_loaded.load(std::memory_order_acquire)) {
    module->get_data(data, length, sample_rate, channels);
    return;
  }
  // Nothing started yet: no sound, in the kit's format.
  if (length) *length = 0;
  if (sample_rate) *sample_rate = audiohook::kMusicRate;
  if (channels) *channels = audiohook::kMusicChannels;
}

bool StopAudioRecord() {
  const Module* module = g_loaded.load(std::memory_order_acquire);
  return !module || module->stop_record();
}

void UnInitAudioHook() {
  if (const Module* module = g_loaded.load(std::memory_order_acquire)) module->uninit();
}

}  // namespace AUDIOHOOK
}  // namespace ZEGO
