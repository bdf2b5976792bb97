// The level of a signal: RMS over the last 200 ms, in dBFS and on the engines' scales.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/media/media_constants.h"

namespace media {

// 0 below the -50 dBFS floor; from there linear in dB up to the scale's top at 0 dBFS.
int LevelOnScale(double dbfs, LevelScale scale);

class LevelMeter {
 public:
  // One 20 ms frame of samples (any channel layout).
  void AddFrame(std::span<const std::int16_t> samples);
  // A 20 ms frame of `samples` zeros (not captured, not sent, not arrived).
  void AddSilence(std::size_t samples = kFrameSamples);
  void Reset();

  // -infinity when the window holds no energy.
  double Dbfs() const;
  int Level(LevelScale scale) const { return LevelOnScale(Dbfs(), scale); }

 private:
  struct FrameEnergy {
    double sum_of_squares = 0;
    std::size_t samples = 0;
  };
  std::array<FrameEnergy, kLevelWindowFrames> window_{};
  std::size_t next_ = 0;
};

}  // namespace media
