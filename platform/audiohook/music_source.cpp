/*
 * Turns a "kind:value" text, given directly or taken from the environment, into a music source,
 * refusing what it cannot read in full.
 */
#include "platform/audiohook/music_source.h"

#include <cstdlib>
#include <string>

namespace audiohook {

std::optional<MusicSource> ParseMusicSource(std::string_view text) {
  MusicSource source;
  const std::size_t colon = text.find(':');
  // Only the first colon divides, so "file:/a:b" names the path "/a:b"; an empty value is refused.
  if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
  const std::string_view kind = text.substr(0, colon);
  const std::string value(text.substr(colon + 1));
  source.path_or_name = value;
  if (kind == "file") {
    source.kind = MusicSource::Kind::kFile;
  } else if (kind == "monitor") {
    source.kind = MusicSource::Kind::kMonitor;
  } else if (kind == "tone") {
    char* end = nullptr;
    source.tone_hz = std::strtod(value.c_str(), &end);
    // Trailing characters, as in "440x", are refused, and so is NaN, which fails both comparisons.
    if (*end != '\0' || !(source.tone_hz > 0 && source.tone_hz < 24000)) return std::nullopt;
    source.kind = MusicSource::Kind::kTone;
  } else {
    return std::nullopt;
  }
  return source;
}

std::optional<MusicSource> MusicSourceFromEnvironment() {
  const char* text = std::getenv(kMusicSourceEnv);
  if (!text || !*text) return MusicSource{};
  return ParseMusicSource(text);
}

}  // namespace audiohook
