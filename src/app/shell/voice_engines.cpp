/*
 * Plugs the Zego and Agora classes into two hooks, one that makes an audio service and one that
 * opens or closes settings windows, so code behind the hooks picks an engine by its kind alone.
 */
#include "app/shell/voice_engines.h"

#include <memory>

#include "voice/agora/agora_audio_support.h"
#include "voice/audio_service_factory.h"
#include "voice/audio_settings_seam.h"
#include "voice/zego/audio_setting_form.h"
#include "voice/agora/agora_audio_setting_form.h"
#include "voice/zego/zego_audio_support.h"

void RegisterVoiceEngines() {
  SetAudioServiceMaker([](VoiceEngineKind kind) -> std::unique_ptr<IAudioService> {
    switch (kind) {
      case VoiceEngineKind::kZego:
        return std::make_unique<ZegoAudioSupport>();
      case VoiceEngineKind::kAgora:
        return std::make_unique<AgoraAudioSupport>();
    }
    // Reached by a kind outside the two cases, so whoever calls the maker can get null.
    return nullptr;
  });
  SetAudioSettingsWindows(
      [](VoiceEngineKind kind, std::uintptr_t parent, EngineSource engine) {
        if (kind == VoiceEngineKind::kZego) AudioSettingForm::ShowForm(parent, std::move(engine));
        if (kind == VoiceEngineKind::kAgora) AgoraAudioSettingForm::ShowForm(parent);
      },
      [] { AgoraAudioSettingForm::CloseForm(); });
}
