// Makes the voice engine a room asks for by its "mixed" value.
#pragma once

#include <functional>
#include <memory>

class IAudioService;

// The room's "mixed": which voice SDK carries it.
enum class VoiceEngineKind : int { kZego = 1, kAgora = 2 };

// Null for a kind no engine serves.
using AudioServiceMaker = std::function<std::unique_ptr<IAudioService>(VoiceEngineKind kind)>;

// The program registers its engines at start; a program that registers none (or a kind the
// maker does not serve) gets null, and the room reports the voice failure.
void SetAudioServiceMaker(AudioServiceMaker maker);
std::unique_ptr<IAudioService> MakeAudioService(VoiceEngineKind kind);
