#include "app/shell/voice_engines.h"

#include <memory>

#include "voice/agora/agora_audio_support.h"
#include "voice/audio_service_factory.h"
#include "voice/zego/zego_audio_support.h"

void RegisterVoiceEngines() {
  SetAudioServiceMaker([](VoiceEngineKind kind) -> std::unique_ptr<IAudioService> {
    switch (kind) {
      case VoiceEngineKind::kZego:
        return std::make_unique<ZegoAudioSupport>();
      case VoiceEngineKind::kAgora:
        return std::make_unique<AgoraAudioSupport>();
    }
    return nullptr;
  });
}
