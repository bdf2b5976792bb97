/*
 * Measures loudness from a ring of per-frame energies. Adding a frame overwrites the oldest entry,
 * and Dbfs sums the whole ring when asked, so silent frames bring the level down step by step.
 */
#include "platform/media/level_meter.h"

#include <cmath>
#include <limits>

namespace media {

int LevelOnScale(double dbfs, LevelScale scale) {
  if (!(dbfs >= kLevelFloorDb)) return 0;  // also -infinity and NaN
  const double top = static_cast<int>(scale);
  // Halfway up, -25 dBFS gives (-25 + 50) / 50 = 0.5, which is 50 of 100, or 128 of 255 after
  // rounding.
  const double fraction = dbfs >= 0 ? 1.0 : (dbfs - kLevelFloorDb) / -kLevelFloorDb;
  return static_cast<int>(std::lround(fraction * top));
}

void LevelMeter::AddFrame(std::span<const std::int16_t> samples) {
  FrameEnergy energy;
  for (std::int16_t sample : samples) energy.sum_of_squares += double(sample) * sample;
  energy.samples = samples.size();
  window_[next_] = energy;
  next_ = (next_ + 1) % window_.size();
}

void LevelMeter::AddSilence(std::size_t samples) {
  window_[next_] = FrameEnergy{0, samples};
  next_ = (next_ + 1) % window_.size();
}

void LevelMeter::Reset() {
  window_.fill({});
  next_ = 0;
}

double LevelMeter::Dbfs() const {
  double sum = 0;
  std::size_t count = 0;
  for (const FrameEnergy& energy : window_) {
    sum += energy.sum_of_squares;
    count += energy.samples;
  }
  if (count == 0 || sum <= 0) return -std::numeric_limits<double>::infinity();
  const double rms = std::sqrt(sum / count);
  return 20.0 * std::log10(rms / 32768.0);
}

}  // namespace media
