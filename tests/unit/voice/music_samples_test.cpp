/*
 * Pins down how ScaleMusicSamples changes 16-bit samples in place: rounding, saturation, and
 * buffers that hold no whole sample. The sizes passed are in bytes, two for each sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "voice/zego/music_samples.h"

namespace {

// Takes the samples by value, so the case's input stays intact while the copy is scaled in place.
std::vector<int16_t> Scaled(std::vector<int16_t> samples, double factor) {
  ScaleMusicSamples(reinterpret_cast<uint8_t*>(samples.data()), static_cast<int>(samples.size() * 2), factor);
  return samples;
}

TEST(MusicSamplesTest, EachSampleIsScaledTowardZeroAndSaturatesInsteadOfWrapping) {
  struct Case {
    double factor;
    std::vector<int16_t> in, out;
  };
  // -3 * 0.5 is -1.5 and gives -1, not -2; -32768 * -1 is 32768, one above the range, and gives
  // 32767. NaN has no integer value and must give silence.
  const Case cases[] = {
      {0.0, {1000, -1000, 32767}, {0, 0, 0}},
      {0.5, {-3, 3, 100, -32768}, {-1, 1, 50, -16384}},
      {1.0, {32767, -32768}, {32767, -32768}},
      {2.0, {20000, -20000, 100}, {32767, -32768, 200}},
      {4.0, {-32768}, {-32768}},
      {-1.0, {-32768, 5}, {32767, -5}},
      {std::numeric_limits<double>::quiet_NaN(), {1234}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(Scaled(c.in, c.factor), c.out);
  }
}

TEST(MusicSamplesTest, AnOddLastByteStaysAndShortOrMissingBuffersAreLeftAlone) {
  uint8_t buffer[5];
  const int16_t first = 400, second = -400;
  std::memcpy(buffer, &first, 2);
  std::memcpy(buffer + 2, &second, 2);
  buffer[4] = 0x7f;
  // Five bytes hold two samples and a half; the fifth must keep its 0x7f.
  ScaleMusicSamples(buffer, 5, 0.5);
  int16_t a, b;
  std::memcpy(&a, buffer, 2);
  std::memcpy(&b, buffer + 2, 2);
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, -200);
  EXPECT_EQ(buffer[4], 0x7f);

  uint8_t one = 0x55;
  ScaleMusicSamples(&one, 1, 0.0);
  EXPECT_EQ(one, 0x55);
  // Nothing to compare here: the calls pass by returning without touching memory.
  ScaleMusicSamples(nullptr, 4, 0.5);
  ScaleMusicSamples(buffer, -2, 0.5);
}

}  // namespace
