/*
 * Holds the process-wide registrations that let the room session, the voice engines and the
 * settings windows reach each other without linking directly: the host pointer, the engine maker,
 * and the opener and closer. Callbacks are copied under a lock and run after it is freed.
 */
#include <atomic>
#include <mutex>
#include <utility>

#include "voice/audio_service.h"
#include "voice/audio_service_factory.h"
#include "voice/audio_settings_seam.h"
#include "voice/voice_room_host.h"

namespace {

// Not owned; a registered host has to stay alive until another value is stored.
std::atomic<VoiceRoomHost*> g_room_host{nullptr};

std::mutex& MakerLock() {
  // A local static is ready even for a registration made during another file's static
  // initialisation.
  static std::mutex lock;
  return lock;
}

AudioServiceMaker& Maker() {
  static AudioServiceMaker maker;
  return maker;
}

}  // namespace

void SetVoiceRoomHost(VoiceRoomHost* host) { g_room_host.store(host); }
VoiceRoomHost* GetVoiceRoomHost() { return g_room_host.load(); }

void SetAudioServiceMaker(AudioServiceMaker maker) {
  std::lock_guard guard(MakerLock());
  Maker() = std::move(maker);
}

std::unique_ptr<IAudioService> MakeAudioService(VoiceEngineKind kind) {
  AudioServiceMaker maker;
  {
    // The lock covers only the copy: std::mutex is not recursive, so a maker that registered
    // another one while running under it would deadlock.
    std::lock_guard guard(MakerLock());
    maker = Maker();
  }
  return maker ? maker(kind) : nullptr;
}

namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}
std::pair<AudioSettingsOpener, AudioSettingsCloser>& SettingsWindows() {
  static std::pair<AudioSettingsOpener, AudioSettingsCloser> windows;
  return windows;
}

}  // namespace

void SetAudioSettingsWindows(AudioSettingsOpener opener, AudioSettingsCloser closer) {
  std::lock_guard guard(SettingsLock());
  // Both are replaced under one lock, so no reader sees an opener of one registration with the
  // closer of another.
  SettingsWindows() = {std::move(opener), std::move(closer)};
}

bool OpenAudioSettings(VoiceEngineKind kind, std::uintptr_t parent, EngineSource engine) {
  AudioSettingsOpener opener;
  {
    std::lock_guard guard(SettingsLock());
    opener = SettingsWindows().first;
  }
  if (!opener) return false;
  opener(kind, parent, std::move(engine));
  return true;
}

void CloseAudioSettings() {
  AudioSettingsCloser closer;
  {
    std::lock_guard guard(SettingsLock());
    closer = SettingsWindows().second;
  }
  if (closer) closer();
}
