// WAV files of 48 kHz 16-bit PCM: read whole (an input end) and written as they grow (an
// output end, whose header is kept valid after every write so a reader may look at any time).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

struct WavData {
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// nullopt with *error set when the file is missing, not RIFF/WAVE, not 16-bit PCM at 48 kHz
// with one or two channels, or has no samples.
std::optional<WavData> ReadWav(const std::string& path, std::string* error);

class WavWriter {
 public:
  // Null with *error set when the file cannot be made.
  static std::unique_ptr<WavWriter> Create(const std::string& path, int channels,
                                           std::string* error);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False when the file could not be written.
  bool Write(std::span<const std::int16_t> samples);
  std::uint64_t samples_written() const { return data_bytes_ / 2; }

 private:
  WavWriter(std::FILE* file, int channels) : file_(file), channels_(channels) {}
  bool WriteHeader();

  std::FILE* file_;
  int channels_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace media
