// Where captured music comes from. Normally the player's own streams, routed on the sound
// server; TALVO_MUSIC_SOURCE replaces that where no server can route per player (bare ALSA)
// or a test wants a fixed sound:
//   "file:PATH"     a 48 kHz 16-bit WAV, looped
//   "tone:HZ"       a sine at half scale
//   "monitor:NAME"  the server's source NAME (an output's monitor, say)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace audiohook {

inline constexpr char kMusicSourceEnv[] = "TALVO_MUSIC_SOURCE";

struct MusicSource {
  enum class Kind { kPlayer, kFile, kTone, kMonitor };
  Kind kind = Kind::kPlayer;
  std::string path_or_name;
  double tone_hz = 0;
};

// nullopt for a text that names no source (then capture fails rather than guess).
std::optional<MusicSource> ParseMusicSource(std::string_view text);
// From the environment; kPlayer when unset or empty.
std::optional<MusicSource> MusicSourceFromEnvironment();

}  // namespace audiohook
