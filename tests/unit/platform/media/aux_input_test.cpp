/*
 * Feeds AuxInput from callbacks that stand for a music source and checks the stereo frame Pull()
 * produces. Mono is copied to both channels, another sample rate is converted, and an answer that
 * cannot be used yields false and a frame of zeros. Sound is judged by the strength of its tone,
 * not sample by sample, as resampling changes the exact values.
 */
#include "platform/media/aux_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "goertzel.h"
#include "platform/media/media_constants.h"

namespace {

// A music source as the SDK's aux callback would be: 20 ms of a sine at its own rate.
struct SineSource {
  double hz;
  int rate;
  int channels;
  // Carries on across calls, so consecutive blocks join into one unbroken sine.
  std::uint64_t position = 0;

  void operator()(media::AuxRequest& request) {
    // A fiftieth of a second: 882 frames at 44,100 Hz, or 3,528 bytes in 16-bit stereo.
    const int frames = rate / 50;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i, ++position) {
      const auto value = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * hz * position / rate));
      // The second channel is the first inverted, so swapped, merged or copied channels can be
      // told apart from true stereo.
      for (int c = 0; c < channels; ++c) samples.push_back(c == 0 ? value : static_cast<std::int16_t>(-value));
    }
    const int bytes = static_cast<int>(samples.size() * 2);
    // `length` comes in as the room in the buffer and goes back as the bytes written.
    ASSERT_LE(bytes, request.length);  // never more than the capacity
    std::memcpy(request.data, samples.data(), bytes);
    request.length = bytes;
    request.sample_rate = rate;
    request.channels = channels;
  }
};

// Picks one channel out of interleaved samples: from {1, -1, 2, -2}, channel 1 gives {-1, -2}.
std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& stereo, int channel) {
  std::vector<std::int16_t> out;
  for (std::size_t i = channel; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

TEST(AuxInputTest, FortyEightKilohertzMonoFillsBothChannels) {
  media::AuxInput aux;
  SineSource source{1000, 48000, 1};
  std::vector<std::int16_t> frame(2 * media::kFrameSamples);
  ASSERT_TRUE(aux.Pull(std::ref(source), frame));
  EXPECT_EQ(Channel(frame, 0), Channel(frame, 1));
  EXPECT_NEAR(talvo_test::ToneAmplitude(Channel(frame, 0), 1000), 10000, 100);
}

TEST(AuxInputTest, OtherRatesAreResampledAndStereoKept) {
  media::AuxInput aux;
  SineSource source{500, 44100, 2};
  std::vector<std::int16_t> frame(2 * media::kFrameSamples);
  std::vector<std::int16_t> left, right;
  for (int i = 0; i < 20; ++i) {
    // std::ref keeps `position` advancing in this one source; a copy made for each pull would
    // restart the sine.
    ASSERT_TRUE(aux.Pull(std::ref(source), frame));
    if (i < 5) continue;  // the resampler's start
    auto l = Channel(frame, 0), r = Channel(frame, 1);
    left.insert(left.end(), l.begin(), l.end());
    right.insert(right.end(), r.begin(), r.end());
  }
  EXPECT_NEAR(talvo_test::ToneAmplitude(left, 500), 10000, 1000);
  EXPECT_NEAR(talvo_test::ToneAmplitude(right, 500), 10000, 1000);
  // The right channel is the left inverted: stereo survived.
  double sum = 0;
  // Opposite samples cancel to about zero, while two equal channels would add up to twice the
  // signal.
  for (std::size_t i = 0; i < left.size(); ++i) sum += std::abs(left[i] + right[i]);
  EXPECT_LT(sum / left.size(), 50);
}

TEST(AuxInputTest, UnusableAnswersGiveSilence) {
  const std::vector<std::function<void(media::AuxRequest&)>> answers = {
      [](media::AuxRequest& r) { r.length = 0; },
      [](media::AuxRequest& r) { r.sample_rate = 48000; r.channels = 3; },
      [](media::AuxRequest& r) { r.sample_rate = 0; r.channels = 2; },
      [](media::AuxRequest& r) { r.length = media::AuxInput::kCapacityBytes + 2; r.sample_rate = 48000; r.channels = 2; },
  };
  for (const auto& answer : answers) {
    media::AuxInput aux;
    // Filled with 77 so that the zeros expected below must have been written by Pull().
    std::vector<std::int16_t> frame(2 * media::kFrameSamples, 77);
    EXPECT_FALSE(aux.Pull([&](media::AuxRequest& r) {
      // Puts non-zero data in the buffer first, so silence cannot come from the buffer having been
      // empty.
      std::memset(r.data, 0x40, r.length);
      answer(r);
    }, frame));
    EXPECT_EQ(frame, std::vector<std::int16_t>(frame.size(), 0));
  }
}

}  // namespace
