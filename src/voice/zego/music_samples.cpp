#include "voice/zego/music_samples.h"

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
    if (!(product >= std::numeric_limits<int16_t>::min())) product = std::numeric_limits<int16_t>::min();
    if (product > std::numeric_limits<int16_t>::max()) product = std::numeric_limits<int16_t>::max();
    sample = static_cast<int16_t>(product);
    std::memcpy(buffer + 2 * i, &sample, sizeof(sample));
  }
}
