// Input ends that make sound themselves, one 20 ms stereo frame at a time; the media core
// paces them in real time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/end_config.h"

namespace media {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Fills one frame: kFrameSamples interleaved stereo pairs.
  virtual void Read(std::span<std::int16_t> frame) = 0;
};

class SilenceSource : public FrameSource {
 public:
  void Read(std::span<std::int16_t> frame) override;
};

// A sine at half of full scale (-6 dBFS), with a continuous phase; when gated it sounds for
// the first `on_ms` of every `period_ms`, so that its onsets can be timed at the far end.
class ToneSource : public FrameSource {
 public:
  ToneSource(double hz, int on_ms, int period_ms);
  void Read(std::span<std::int16_t> frame) override;

 private:
  double phase_step_;
  std::uint64_t on_samples_;
  std::uint64_t period_samples_;  // 0: never pauses
  std::uint64_t position_ = 0;    // samples since the start
};

// A WAV file played in a loop.
class WavLoopSource : public FrameSource {
 public:
  WavLoopSource(int channels, std::vector<std::int16_t> samples);
  void Read(std::span<std::int16_t> frame) override;

 private:
  int channels_;
  std::vector<std::int16_t> samples_;
  std::size_t position_ = 0;  // in sample frames
};

// The source for a non-device input setting; a file that cannot be used gives silence and one
// line to `log`.
std::unique_ptr<FrameSource> MakeFrameSource(const InputEnd& setting,
                                             const std::function<void(const std::string&)>& log);

}  // namespace media
