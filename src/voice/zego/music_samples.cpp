/*
 * Applies a volume factor to 16-bit audio in place, computing in double so that the product cannot
 * wrap.
 */
#include "voice/zego/music_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

void ScaleMusicSamples(uint8_t* buffer, int length, double factor) {
  if (!buffer || length < 2) return;
  const int count = length / 2;
  for (int i = 0; i < count; ++i) {
    int16_t sample;
    std::memcpy(&sample, buffer + 2 * i, sizeof(sample));  // the SDK's buffer may be unaligned
    double product = std::trunc(factor * sample);
    // NaN would pass through clamp, and casting it to an integer is undefined.
    if (std::isnan(product)) product = 0;
    // 20000 times 2.0 is 40000, stored as 32767.
    product = std::clamp<double>(product, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    sample = static_cast<int16_t>(product);
    std::memcpy(buffer + 2 * i, &sample, sizeof(sample));
  }
}
