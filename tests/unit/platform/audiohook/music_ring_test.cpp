#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audiohook/music_ring.h"
#include "platform/audiohook/music_source.h"

namespace {

using audiohook::kFrameBytes;
using audiohook::kRingFrames;
using audiohook::MusicRing;

// `frames` stereo frames whose left sample counts up from `first`.
std::vector<std::uint8_t> Frames(std::size_t frames, int first) {
  std::vector<std::int16_t> samples(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = static_cast<std::int16_t>(first + i);
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}
std::vector<std::int16_t> Left(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  std::vector<std::int16_t> left;
  for (std::size_t at = 0; at + kFrameBytes <= size; at += kFrameBytes) {
    std::int16_t sample;
    std::memcpy(&sample, bytes.data() + at, 2);
    left.push_back(sample);
  }
  return left;
}

TEST(MusicRingTest, StoppedGivesNothingDryGivesSilenceAndFramesComeInOrder) {
  MusicRing ring;
  std::vector<std::uint8_t> out(100 * kFrameBytes, 0xAB);
  EXPECT_EQ(ring.Read(out.data(), out.size()), 0u) << "not recording";
  ring.Push(Frames(10, 1));
  ring.StartRecording();
  EXPECT_EQ(ring.buffered_frames(), 0u) << "what came before the start is not kept";

  EXPECT_EQ(ring.Read(out.data(), 10 * kFrameBytes), 10 * kFrameBytes) << "silence keeps the pace";
  EXPECT_EQ(Left(out, 10 * kFrameBytes), std::vector<std::int16_t>(10, 0));

  // A part frame at the end is dropped; a read takes at most what it may and what is there.
  auto bytes = Frames(30, 1);
  bytes.push_back(7);
  ring.Push(bytes);
  EXPECT_EQ(ring.Read(out.data(), 20 * kFrameBytes + 3), 20 * kFrameBytes);
  EXPECT_EQ(Left(out, 20 * kFrameBytes).front(), 1);
  EXPECT_EQ(Left(out, 20 * kFrameBytes).back(), 20);
  EXPECT_EQ(ring.Read(out.data(), out.size()), 10 * kFrameBytes);
  EXPECT_EQ(Left(out, 10 * kFrameBytes).front(), 21);

  ring.Stop();
  ring.Push(Frames(5, 1));
  EXPECT_EQ(ring.Read(out.data(), out.size()), 0u);
  EXPECT_EQ(ring.Read(nullptr, 100), 0u);
}

TEST(MusicRingTest, HoldsTheNewest200MsAcrossTheWrap) {
  MusicRing ring;
  ring.StartRecording();
  const struct {
    std::size_t first_push, second_push;
  } cases[] = {{kRingFrames - 10, 50}, {kRingFrames + 500, 0}, {100, kRingFrames * 2 + 3}};
  for (const auto& c : cases) {
    ring.Stop();
    ring.StartRecording();
    ring.Push(Frames(c.first_push, 0));
    ring.Push(Frames(c.second_push, static_cast<int>(c.first_push)));
    const std::size_t total = c.first_push + c.second_push;
    ASSERT_EQ(ring.buffered_frames(), std::min(total, kRingFrames));
    std::vector<std::uint8_t> out(kRingFrames * kFrameBytes);
    ASSERT_EQ(ring.Read(out.data(), out.size()), out.size());
    const auto left = Left(out, out.size());
    // The oldest were dropped: the newest frame is the last one pushed, all in order.
    EXPECT_EQ(left.back(), static_cast<std::int16_t>(total - 1));
    for (std::size_t i = 1; i < left.size(); ++i) {
      ASSERT_EQ(static_cast<std::int16_t>(left[i] - left[i - 1]), 1) << "at " << i;
    }
  }
}

TEST(MusicSourceTest, ParsesTheSettingAndRefusesTheRest) {
  using Kind = audiohook::MusicSource::Kind;
  const struct {
    const char* text;
    bool ok;
    Kind kind;
    double hz;
    const char* value;
  } cases[] = {
      {"tone:660", true, Kind::kTone, 660, "660"},
      {"file:/tmp/a b.wav", true, Kind::kFile, 0, "/tmp/a b.wav"},
      {"monitor:talvo_out.monitor", true, Kind::kMonitor, 0, "talvo_out.monitor"},
      {"tone:", false, Kind::kPlayer, 0, ""},
      {"tone:abc", false, Kind::kPlayer, 0, ""},
      {"tone:-5", false, Kind::kPlayer, 0, ""},
      {"tone:30000", false, Kind::kPlayer, 0, ""},
      {"speaker:x", false, Kind::kPlayer, 0, ""},
      {"file", false, Kind::kPlayer, 0, ""},
  };
  for (const auto& c : cases) {
    const auto source = audiohook::ParseMusicSource(c.text);
    ASSERT_EQ(source.has_value(), c.ok) << c.text;
    if (!source) continue;
    EXPECT_EQ(source->kind, c.kind) << c.text;
    EXPECT_EQ(source->tone_hz, c.hz) << c.text;
    EXPECT_EQ(source->path_or_name, c.value) << c.text;
  }
}

}  // namespace
