// The media core's ends without a session: the paced input gives 20 ms frames of the tone until
// the capture stops, and what is filled reaches the output file only while a playback runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "goertzel.h"
#include "platform/media/media_constants.h"
#include "platform/media/sound_ends.h"
#include "platform/media/wav_file.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using media::EndConfig;
using media::InputEnd;
using media::OutputEnd;

std::size_t PlayedSamples(const std::string& path) {
  std::string error;
  const auto wav = media::ReadWav(path, &error);
  return wav ? wav->samples.size() : 0;
}

TEST(SoundEnds, ToneInputAndFileOutputRunOnlyWhileStarted) {
  ScopedTempDir dir;
  const std::string output = dir.path() + "out.wav";
  EndConfig ends;
  ends.input = {InputEnd::Kind::kTone, 1000};
  ends.output = {OutputEnd::Kind::kFile, output};
  auto sound = media::SoundEnds::Create(ends, nullptr);
  ASSERT_TRUE(sound);

  std::mutex mutex;
  std::vector<std::int16_t> captured;
  std::size_t frames = 0;
  ASSERT_TRUE(sound->StartCapture("", [&](std::span<const std::int16_t> frame) {
    std::lock_guard lock(mutex);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(media::kFrameSamples * media::kCaptureChannels));
    captured.insert(captured.end(), frame.begin(), frame.end());
    ++frames;
  }));
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return frames >= 10;
  }));
  sound->StopCapture();
  std::size_t frames_at_stop = 0;
  {
    std::lock_guard lock(mutex);
    frames_at_stop = frames;
    // Interleaved stereo of the tone at -6 dBFS: every other sample is the left channel.
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < captured.size(); i += 2) left.push_back(captured[i]);
    EXPECT_GT(talvo_test::ToneAmplitude(left, 1000), 15000);
  }
  EXPECT_EQ(PlayedSamples(output), 0u) << "nothing is played before a playback starts";

  std::atomic<int> filled = 0;
  ASSERT_TRUE(sound->StartPlayback("", [&](std::span<std::int16_t> frame) {
    std::fill(frame.begin(), frame.end(), 1234);
    ++filled;
  }));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return PlayedSamples(output) >= 5u * media::kFrameSamples; }));
  sound->StopPlayback();
  const int filled_at_stop = filled;
  // Ticks went on while the playback ran: the stopped capture took none of them.
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(frames, frames_at_stop);
  }
  std::string error;
  const auto played = media::ReadWav(output, &error);
  ASSERT_TRUE(played) << error;
  EXPECT_EQ(played->channels, 1);
  EXPECT_EQ(played->samples.size(), static_cast<std::size_t>(filled_at_stop) * media::kFrameSamples);
  EXPECT_TRUE(std::all_of(played->samples.begin(), played->samples.end(), [](std::int16_t s) { return s == 1234; }));
  EXPECT_EQ(filled, filled_at_stop);
}

}  // namespace
