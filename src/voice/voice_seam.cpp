#include <atomic>
#include <mutex>
#include <utility>

#include "voice/audio_service.h"
#include "voice/audio_service_factory.h"
#include "voice/voice_room_host.h"

namespace {

std::atomic<VoiceRoomHost*> g_room_host{nullptr};

std::mutex& MakerLock() {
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
    std::lock_guard guard(MakerLock());
    maker = Maker();
  }
  return maker ? maker(kind) : nullptr;
}
