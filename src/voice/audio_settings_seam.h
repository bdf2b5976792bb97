// The audio settings windows of the voice engines, opened from above (the room window) without
// linking the engines: the program registers the opener at start. `engine` gives the room's
// engine when asked, null once there is none.
#pragma once

#include <cstdint>
#include <functional>

#include "voice/audio_service_factory.h"

class IAudioService;

using EngineSource = std::function<IAudioService*()>;
using AudioSettingsOpener = std::function<void(VoiceEngineKind kind, std::uintptr_t parent, EngineSource engine)>;
// Closes (destroys at once) every audio settings window: before an engine goes away.
using AudioSettingsCloser = std::function<void()>;

void SetAudioSettingsWindows(AudioSettingsOpener opener, AudioSettingsCloser closer);
// False when no window serves the kind.
bool OpenAudioSettings(VoiceEngineKind kind, std::uintptr_t parent, EngineSource engine);
void CloseAudioSettings();
