// The room menu's audio settings: the window of the room's voice engine ("mixed").
#include <cstdlib>

#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "voice/audio_settings_seam.h"


void RuzeRazoForm::ShowAudioSettings() {
  const int mixed = std::atoi(room_info_.mixed.c_str());
  if (mixed != static_cast<int>(VoiceEngineKind::kZego) && mixed != static_cast<int>(VoiceEngineKind::kAgora)) return;
  // Asked at each use: the window outlives neither the room's engine nor the room.
  OpenAudioSettings(static_cast<VoiceEngineKind>(mixed), GetHWND(),
                    [] { return RuzeRazoManager::GetInstance()->GetAudioService(); });
}
