/*
 * Mixes, scales and converts 16-bit sample buffers in place or into the caller's spans, handling
 * only as many samples as both spans can hold.
 */
#include "platform/media/pcm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

std::int16_t SaturateSample(double value) {
  constexpr double kLow = std::numeric_limits<std::int16_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int16_t>::max();
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

void MixInto(std::span<std::int16_t> dst, std::span<const std::int16_t> src, double gain) {
  const std::size_t n = std::min(dst.size(), src.size());
  // Unity gain stays in integers: 30000 + 10000 is 40000 as an int, then held to 32767.
  if (gain == 1.0) {
    for (std::size_t i = 0; i < n; ++i) {
      const int sum = dst[i] + src[i];
      dst[i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) dst[i] = SaturateSample(dst[i] + gain * src[i]);
}

void ScaleSamples(std::span<std::int16_t> samples, double factor) {
  for (std::int16_t& sample : samples) sample = SaturateSample(factor * sample);
}

void DownmixStereo(std::span<const std::int16_t> stereo, std::span<std::int16_t> mono) {
  const std::size_t n = std::min(mono.size(), stereo.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    // The sum is an int, so 32767 + 32767 does not overflow. Division truncates toward zero: -3
    // and 0 give -1.
    mono[i] = static_cast<std::int16_t>((stereo[2 * i] + stereo[2 * i + 1]) / 2);
  }
}

void UpmixMono(std::span<const std::int16_t> mono, std::span<std::int16_t> stereo) {
  const std::size_t n = std::min(mono.size(), stereo.size() / 2);
  for (std::size_t i = 0; i < n; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
}

}  // namespace media
