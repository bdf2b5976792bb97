#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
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

// Frames carry a running count, so what a reader skipped shows as a jump, added to `skipped`.
// False, with a failure, for a frame read twice or out of order.
bool CountSkipped(const std::vector<std::int16_t>& read, std::optional<std::int16_t>& last, std::size_t& skipped) {
  for (std::int16_t sample : read) {
    if (last) {
      const auto gap = static_cast<std::uint16_t>(sample - *last);
      if (gap == 0 || gap >= 0x8000) {
        ADD_FAILURE() << (gap == 0 ? "a frame read twice" : "frames out of order");
        return false;
      }
      skipped += gap - 1u;
    }
    last = sample;
  }
  return true;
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

// The server hands over fragments, the SDK takes 20 ms every 20 ms (10 ms steps of a simulated
// clock, pushes before reads within a step). Frames carry a running count, so what a reader
// skips shows as a jump. A fill that swings with the fragments is left alone; a backlog that
// stands (a burst at the start, a writer running fast) is drained to the target fill, the
// oldest frames going, so the music stops lagging behind.
TEST(MusicRingTest, DrainsAStandingBacklogButNotTheSwingOfFragments) {
  constexpr std::size_t kMs = audiohook::kMusicRate / 1000;
  const struct {
    const char* name;
    std::size_t backlog_ms;     // pushed before the first read
    std::size_t fragment_ms;    // what the writer pushes at a time
    std::size_t writer_per_10ms;  // frames the writer makes each 10 ms (480 at the reader's pace)
    bool drops;
  } cases[] = {
      {"30 ms fragments", 0, 30, 480, false},
      {"60 ms fragments", 0, 60, 480, false},
      {"a 150 ms burst at the start", 150, 30, 480, true},
      {"a writer 1% fast", 0, 30, 485, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MusicRing ring;
    ring.StartRecording();
    int next = 0;  // the count the next pushed frame carries
    auto push = [&](std::size_t frames) {
      ring.Push(Frames(frames, next));
      next += static_cast<int>(frames);
    };
    push(c.backlog_ms * kMs);
    std::size_t made = 0;
    std::size_t skipped = 0;
    std::size_t highest_fill_late = 0;  // after the first drain window
    std::optional<std::int16_t> last;
    std::vector<std::uint8_t> out(20 * kMs * kFrameBytes);
    for (int step = 1; step <= 500; ++step) {  // 5 s
      made += c.writer_per_10ms;
      while (made >= c.fragment_ms * kMs) {
        push(c.fragment_ms * kMs);
        made -= c.fragment_ms * kMs;
      }
      if (step % 2) continue;
      const bool dry = ring.buffered_frames() == 0;
      const std::size_t got = ring.Read(out.data(), out.size());
      ASSERT_EQ(got, dry ? out.size() : std::min(out.size(), got)) << "at step " << step;
      if (dry) continue;
      ASSERT_TRUE(CountSkipped(Left(out, got), last, skipped)) << "at step " << step;
      if (step > 2 * 100) highest_fill_late = std::max(highest_fill_late, ring.buffered_frames());
    }
    if (c.drops) {
      EXPECT_GT(skipped, 0u);
    } else {
      EXPECT_EQ(skipped, 0u);
    }
    // After a window at most the target, one fragment and what a fast writer gains in a window
    // wait between the writer and a read.
    const std::size_t gained = (c.writer_per_10ms - 10 * kMs) * (audiohook::kBacklogWindowFrames / (10 * kMs));
    EXPECT_LE(highest_fill_late, audiohook::kTargetFillFrames + c.fragment_ms * kMs + gained);
  }
}

// What the server's pipe holds: bytes the simulation writes, taken in whole frames.
class SimulatedPipe : public audiohook::MusicFeed {
 public:
  explicit SimulatedPipe(std::deque<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::size_t Take(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min(out.size(), bytes_.size()) / kFrameBytes * kFrameBytes;
    std::copy_n(bytes_.begin(), n, out.begin());
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    ++takes;
    return n;
  }
  int takes = 0;

 private:
  std::deque<std::uint8_t>& bytes_;
};

// The pipe sink writes a block of 1024 frames (21.33 ms) each time the system clock passes
// its end; the SDK reads 20 ms every 20 ms and each read takes what the pipe holds first
// (a simulated clock in microseconds). Nothing is pushed by anyone else. Steady blocks play
// without a gap and without a frame lost; a stale full pipe at the start, or a reader held up
// once, leaves a backlog that goes within a window, so the music does not lag for good.
TEST(MusicRingTest, EachReadTakesWhatThePipeHoldsAndAStaleBacklogGoes) {
  constexpr std::size_t kBlockFrames = 1024;
  constexpr std::int64_t kBlockUs = 1'000'000 * kBlockFrames / audiohook::kMusicRate;
  constexpr std::size_t kReadFrames = audiohook::kMusicRate / 50;
  const struct {
    const char* name;
    std::size_t stale_frames;  // in the pipe before the first read
    std::int64_t held_from_us, held_to_us;  // no reads in between
    bool drops;
  } cases[] = {
      {"steady blocks", 0, 0, 0, false},
      {"a full pipe at the start", 65536 / kFrameBytes, 0, 0, true},
      {"the reader held up 150 ms", 0, 2'000'000, 2'150'000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<std::uint8_t> pipe;
    int next = 0;
    auto write = [&](std::size_t frames) {
      const auto bytes = Frames(frames, next);
      pipe.insert(pipe.end(), bytes.begin(), bytes.end());
      next += static_cast<int>(frames);
    };
    write(c.stale_frames);
    MusicRing ring;
    auto feed = std::make_unique<SimulatedPipe>(pipe);
    SimulatedPipe* taken = feed.get();
    ring.StartRecording(std::move(feed));
    ring.Push(Frames(50, -1000));  // not the pipe's: ignored
    std::int64_t written_to_us = 0;
    std::size_t skipped = 0, highest_fill_late = 0;
    std::optional<std::int16_t> last;
    std::vector<std::uint8_t> out(kReadFrames * kFrameBytes);
    for (std::int64_t now = 0; now <= 6'000'000; now += 20'000) {
      while (written_to_us <= now) {  // the sink renders one block ahead of the clock
        write(kBlockFrames);
        written_to_us += kBlockUs;
      }
      if (now >= c.held_from_us && now < c.held_to_us) continue;
      // Once the first read that found too little has left the rest a cushion, enough has come
      // for every read: none is dry or short.
      const std::size_t there = ring.buffered_frames() + pipe.size() / kFrameBytes;
      if (now > 100'000) ASSERT_GE(there, kReadFrames) << "at " << now;
      const int takes_before = taken->takes;
      const std::size_t waiting = pipe.size();
      const std::size_t got = ring.Read(out.data(), out.size());
      ASSERT_EQ(got, there == 0 ? out.size() : std::min(there, kReadFrames) * kFrameBytes) << "at " << now;
      ASSERT_GE(taken->takes, takes_before + 1) << "each read takes from the pipe";
      EXPECT_LE(taken->takes, takes_before + 1 + static_cast<int>(waiting / (16 * 1024)))
          << "a take that comes back short ends them";
      EXPECT_TRUE(pipe.empty());
      ASSERT_TRUE(CountSkipped(Left(out, there == 0 ? 0 : got), last, skipped)) << "at " << now;
      if (now > std::max<std::int64_t>(c.held_to_us, 0) + 2'000'000) {
        highest_fill_late = std::max(highest_fill_late, ring.buffered_frames());
      }
    }
    if (c.drops) {
      EXPECT_GT(skipped, 0u);
    } else {
      EXPECT_EQ(skipped, 0u);
    }
    // Two windows on: the target and at most one block more wait between the pipe and a read.
    EXPECT_LE(highest_fill_late, audiohook::kTargetFillFrames + kBlockFrames);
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
