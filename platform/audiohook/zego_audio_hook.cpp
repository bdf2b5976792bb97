/*
 * Puts plain functions over one process-wide ring and one hook object. Init, start, record and
 * stop take turns on the hook mutex, while the data call takes only the ring's own lock and so is
 * not held up by a slow start. A start or record without an earlier init returns false, as there
 * is no hook object yet.
 */
#include "platform/audiohook/zego_audio_hook.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/audiohook/music_hook.h"
#include "platform/audiohook/music_ring.h"
#include "platform/audiohook/music_source.h"
#include "platform/audiohook/player_match.h"

namespace ZEGO {
namespace AUDIOHOOK {

namespace {

// The ring lives as long as the process: the SDK's audio thread may still ask while the kit
// is being torn down, and then reads nothing.
audiohook::MusicRing& Ring() {
  static audiohook::MusicRing ring;
  return ring;
}

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<audiohook::MusicHook>& Hook() {
  static std::unique_ptr<audiohook::MusicHook> hook;
  return hook;
}

// The capture library must be a file that loads and names the kit's format.
bool CaptureLibraryUsable(const char* path) {
  struct stat info {};
  if (!path || !*path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // RTLD_NOW resolves every function the library needs at once, so one with an undefined symbol
  // fails here and not later.
  void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  using Format = int (*)(int*, int*);
  auto format = reinterpret_cast<Format>(::dlsym(library, "ZegoMusicAudioFormat"));
  int rate = 0;
  int channels = 0;
  const bool usable = format && format(&rate, &channels) == 1 && rate == audiohook::kMusicRate &&
                      channels == audiohook::kMusicChannels;
  ::dlclose(library);
  return usable;
}

}  // namespace

bool InitAuidoHook() {
  std::lock_guard guard(HookMutex());
  if (!Hook()) Hook() = std::make_unique<audiohook::MusicHook>(Ring());
  return true;
}

bool StartAudioHook(const char* player_path, const char* library_path) {
  std::lock_guard guard(HookMutex());
  if (!Hook()) return false;
  // Stopped before the checks, so a start that fails also leaves the earlier capture ended.
  Hook()->Stop();
  if (!CaptureLibraryUsable(library_path) || !player_path || !audiohook::ExecutableFileId(player_path)) return false;
  const std::optional<audiohook::MusicSource> source = audiohook::MusicSourceFromEnvironment();
  if (!source) return false;
  return Hook()->Start(player_path, *source);
}

bool StartAudioRecord() {
  std::lock_guard guard(HookMutex());
  return Hook() && Hook()->StartRecord();
}

void GetAUXData(unsigned char* data, int* length, int* sample_rate, int* channels) {
  if (!length) return;
  // A negative length counts as no room, where a plain cast would turn it into a huge capacity.
  const std::size_t capacity = *length > 0 ? static_cast<std::size_t>(*length) : 0;
  *length = static_cast<int>(Ring().Read(data, capacity));
  if (sample_rate) *sample_rate = audiohook::kMusicRate;
  if (channels) *channels = audiohook::kMusicChannels;
}

bool StopAudioRecord() {
  std::lock_guard guard(HookMutex());
  if (Hook()) Hook()->StopRecord();
  // The ring is stopped even when there is no hook, so later reads give 0 bytes.
  Ring().Stop();
  return true;
}

void UnInitAudioHook() {
  // The hook is moved out under the mutex but destroyed after it is released, so other calls need
  // not wait for the routing to be undone. The ring stops first, so reads give nothing meanwhile.
  std::unique_ptr<audiohook::MusicHook> hook;
  {
    std::lock_guard guard(HookMutex());
    hook.swap(Hook());
  }
  Ring().Stop();
  hook.reset();  // its destructor undoes the routing
}

}  // namespace AUDIOHOOK
}  // namespace ZEGO
