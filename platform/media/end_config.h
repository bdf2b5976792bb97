// Which ends the media core uses: the sound devices, or a tone, a WAV file or silence as the
// input and a WAV file or nothing as the output, so that headless machines and tests can
// send and hear sound.
//
//   TALVO_VOICE_INPUT   "device" (default) | "tone:HZ[:ON_MS/PERIOD_MS]" | "file:PATH" | "silence"
//   TALVO_VOICE_OUTPUT  "device" (default) | "file:PATH" | "null"
//   TALVO_VOICE_TRACE   a file that receives one JSON line per captured and played frame
//
// Each is read from the environment, else from the keys "voice_input", "voice_output" and
// "voice_trace" of "service.conf" (JSON) next to the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace media {

struct InputEnd {
  enum class Kind { kDevice, kTone, kFile, kSilence };
  Kind kind = Kind::kDevice;
  double tone_hz = 0;
  int tone_on_ms = 0;      // 0: the tone never pauses
  int tone_period_ms = 0;
  std::string path;

  bool operator==(const InputEnd&) const = default;
};

struct OutputEnd {
  enum class Kind { kDevice, kFile, kNull };
  Kind kind = Kind::kDevice;
  std::string path;

  bool operator==(const OutputEnd&) const = default;
};

struct EndConfig {
  InputEnd input;
  OutputEnd output;
  std::string trace_path;  // empty: no trace
};

std::optional<InputEnd> ParseInputEnd(std::string_view text, std::string* error);
std::optional<OutputEnd> ParseOutputEnd(std::string_view text, std::string* error);

// An unusable setting is logged and the device end is used in its place.
EndConfig LoadEndConfig(const std::string& program_dir,
                        const std::function<void(const std::string&)>& log);

}  // namespace media
