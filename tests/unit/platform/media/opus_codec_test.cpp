#include "platform/media/opus_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/media/frame_source.h"
#include "platform/media/media_constants.h"
#include "platform/media/pcm.h"

namespace {

constexpr std::size_t kMono = media::kFrameSamples;

double Energy(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return sum / samples.size();
}

TEST(OpusCodecTest, MonoAndStereoFramesRoundTrip) {
  for (int channels : {1, 2}) {
    auto encoder = media::OpusFrameEncoder::Create(channels);
    auto decoder = media::OpusFrameDecoder::Create();
    ASSERT_TRUE(encoder && decoder);
    media::ToneSource tone(1000, 0, 0);
    std::vector<std::int16_t> stereo(2 * kMono), frame(kMono * channels), out(kMono);
    for (int i = 0; i < 20; ++i) {
      tone.Read(stereo);
      if (channels == 1) media::DownmixStereo(stereo, frame);
      else frame = stereo;
      const auto packet = encoder->Encode(frame);
      ASSERT_FALSE(packet.empty());
      // 32 kb/s over 20 ms is 80 bytes; the encoder keeps near it.
      EXPECT_LT(packet.size(), 200u);
      EXPECT_TRUE(decoder->Decode(packet, out));
    }
    // After the codec's start-up the tone comes through at about its level.
    EXPECT_NEAR(Energy(out), Energy(std::vector<std::int16_t>(stereo.begin(), stereo.end())), 0.3 * Energy(stereo))
        << channels << " channels";
  }
  // A frame of the wrong size is not encoded.
  EXPECT_TRUE(media::OpusFrameEncoder::Create(1)->Encode(std::vector<std::int16_t>(100)).empty());
}

TEST(OpusCodecTest, UndecodableFramesAndLossesAreConcealed) {
  auto encoder = media::OpusFrameEncoder::Create(1);
  auto decoder = media::OpusFrameDecoder::Create();
  media::ToneSource tone(1000, 0, 0);
  std::vector<std::int16_t> stereo(2 * kMono), frame(kMono), out(kMono);
  std::vector<std::vector<std::uint8_t>> packets;
  for (int i = 0; i < 12; ++i) {
    tone.Read(stereo);
    media::DownmixStereo(stereo, frame);
    packets.push_back(encoder->Encode(frame));
  }
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(decoder->Decode(packets[i], out));
  // Rubbish, an empty frame and a 40 ms frame are not a 20 ms Opus frame: concealed, and the
  // concealment carries the tone on.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {}, {0xff, 0xff, 0xff}, std::vector<std::uint8_t>(300, 0x7f)};
  double previous = 1e9;
  for (const auto& packet : bad) {
    std::fill(out.begin(), out.end(), 1234);
    EXPECT_FALSE(decoder->Decode(packet, out));
    // Concealment fades out the tone; it never grows.
    EXPECT_GT(Energy(out), 1e4);
    EXPECT_LT(Energy(out), previous);
    previous = Energy(out);
  }
  // A lost frame comes back from the FEC in the next one.
  EXPECT_TRUE(decoder->DecodeFromNext(packets[9], out));
  EXPECT_GT(Energy(out), 1e7);
  EXPECT_TRUE(decoder->Decode(packets[9], out));
  decoder->Conceal(out);
  EXPECT_GT(Energy(out), 1e5);
  decoder->Reset();
  EXPECT_TRUE(decoder->Decode(packets[10], out));
}

}  // namespace
