/*
 * Checks the sample arithmetic and the level meter with values worked out by hand. The PCM tests
 * cover mixing, scaling and channel conversion, above all how results are clamped and truncated to
 * 16 bits. The level tests first map dBFS values to the two scales, then feed generated sines and
 * silence through one LevelMeter, whose window carries over from step to step, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/media/level_meter.h"
#include "platform/media/media_constants.h"
#include "platform/media/pcm.h"

namespace {

using media::LevelScale;

TEST(PcmTest, MixingSaturatesInsteadOfWrapping) {
  std::vector<std::int16_t> dst{30000, -30000, 100, 32767, -32768, 0};
  const std::vector<std::int16_t> src{10000, -10000, 100, 1, -1, -5};
  media::MixInto(dst, src);
  EXPECT_EQ(dst, (std::vector<std::int16_t>{32767, -32768, 200, 32767, -32768, -5}));
  std::vector<std::int16_t> half{1000, 1000};
  // With a gain the fraction is dropped after the sum: 1000 + 16383.5 gives 17383 and 1000 - 1.5 =
  // 998.5 gives 998. Truncating -1.5 to -1 first would give 999.
  media::MixInto(half, std::vector<std::int16_t>{32767, -3}, 0.5);
  EXPECT_EQ(half, (std::vector<std::int16_t>{17383, 998}));
}

TEST(PcmTest, ScalingTruncatesTowardZeroAndSaturates) {
  struct Case {
    double factor;
    std::vector<std::int16_t> in, out;
  };
  // At factor 0.5, -3 becomes -1.5 and then -1, where rounding down would give -2.
  const std::vector<Case> cases = {
      {0.0, {100, -100, 32767}, {0, 0, 0}},
      {0.5, {-3, 3, 32767, -32768}, {-1, 1, 16383, -16384}},
      {1.0, {-3, 3}, {-3, 3}},
      {2.0, {20000, -20000, 100}, {32767, -32768, 200}},
      {4.0, {-32768, 32767}, {-32768, 32767}},
  };
  for (const Case& c : cases) {
    auto samples = c.in;
    media::ScaleSamples(samples, c.factor);
    EXPECT_EQ(samples, c.out) << "factor " << c.factor;
  }
  // NaN compares false with both limits, so clamping alone would let it through to an integer
  // conversion that is undefined for it.
  EXPECT_EQ(media::SaturateSample(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(PcmTest, StereoAndMono) {
  std::vector<std::int16_t> mono(2);
  // The first pair adds up to 65534, too much for 16 bits, so the sum needs a wider type before it
  // is halved.
  media::DownmixStereo(std::vector<std::int16_t>{32767, 32767, -4, 2}, mono);
  EXPECT_EQ(mono, (std::vector<std::int16_t>{32767, -1}));
  std::vector<std::int16_t> stereo(4);
  media::UpmixMono(std::vector<std::int16_t>{7, -8}, stereo);
  EXPECT_EQ(stereo, (std::vector<std::int16_t>{7, 7, -8, -8}));
}

// A 1 kHz sine at 48 kHz has 48 samples per period, so a 20 ms frame holds 20 whole periods and
// its RMS is the amplitude divided by the square root of 2.
std::vector<std::int16_t> Sine(double amplitude, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * 1000 * i / 48000.0)));
  }
  return samples;
}

TEST(LevelTest, ScalesAndTheFloor) {
  struct Case {
    double dbfs;
    int zego, agora;
  };
  // The scales run linearly from -50 to 0 dBFS and are rounded: -25 is half way, so 50 of 100 and
  // 127.5, rounded to 128, of 255. Values above 0 dBFS stay at the top.
  const std::vector<Case> cases = {
      {-std::numeric_limits<double>::infinity(), 0, 0},
      {-80, 0, 0},
      {-50.01, 0, 0},
      {-50, 0, 0},
      {-25, 50, 128},
      {-5, 90, 230},
      {0, 100, 255},
      {3, 100, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(media::LevelOnScale(c.dbfs, LevelScale::kZego), c.zego) << c.dbfs;
    EXPECT_EQ(media::LevelOnScale(c.dbfs, LevelScale::kAgora), c.agora) << c.dbfs;
  }
}

TEST(LevelTest, RmsOfTheLastTwoHundredMilliseconds) {
  media::LevelMeter meter;
  EXPECT_EQ(meter.Level(LevelScale::kZego), 0);
  // A full-scale sine has an RMS of -3 dBFS.
  const auto loud = Sine(32767, media::kFrameSamples);
  for (int i = 0; i < media::kLevelWindowFrames; ++i) meter.AddFrame(loud);
  EXPECT_NEAR(meter.Dbfs(), -3.01, 0.05);
  // (50 - 3.01) / 50 * 100 is 93.98, rounded to 94.
  EXPECT_EQ(meter.Level(LevelScale::kZego), 94);
  // Half the window silent halves the energy: 3 dB less.
  for (int i = 0; i < media::kLevelWindowFrames / 2; ++i) meter.AddSilence();
  EXPECT_NEAR(meter.Dbfs(), -6.02, 0.05);
  // 200 ms after the sound stopped nothing of it is left.
  for (int i = 0; i < media::kLevelWindowFrames / 2; ++i) meter.AddSilence();
  EXPECT_EQ(meter.Level(LevelScale::kAgora), 0);
  // A quiet signal under -50 dBFS (a sine of amplitude 80 is about -55 dBFS) counts as none.
  const auto quiet = Sine(80, media::kFrameSamples);
  for (int i = 0; i < media::kLevelWindowFrames; ++i) meter.AddFrame(quiet);
  EXPECT_LT(meter.Dbfs(), -50);
  EXPECT_GT(meter.Dbfs(), -60);
  EXPECT_EQ(meter.Level(LevelScale::kZego), 0);
  EXPECT_EQ(meter.Level(LevelScale::kAgora), 0);
  const auto just_above = Sine(150, media::kFrameSamples);  // about -49.8 dBFS
  for (int i = 0; i < media::kLevelWindowFrames; ++i) meter.AddFrame(just_above);
  EXPECT_GT(meter.Dbfs(), -50);
  // 0.2 dB above the floor is 0.2 / 50 * 255, about 1.02, hence the lowest level that is not zero.
  EXPECT_EQ(meter.Level(LevelScale::kAgora), 1);
  // The window is still full of the sine above, so a level of 0 afterwards shows that the reset
  // dropped it.
  meter.Reset();
  EXPECT_EQ(meter.Level(LevelScale::kAgora), 0);
}

}  // namespace
