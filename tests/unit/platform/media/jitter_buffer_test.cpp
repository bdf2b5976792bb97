#include "platform/media/jitter_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/media/media_constants.h"

namespace {

using media::JitterBuffer;
using Kind = JitterBuffer::Slot::Kind;
using std::chrono::milliseconds;

constexpr std::uint32_t kStep = media::kFrameSamples;

std::vector<std::uint8_t> PayloadOf(int frame) {
  return {static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8), 0xab};
}
int FrameOf(const std::vector<std::uint8_t>& payload) { return payload[0] | (payload[1] << 8); }

// Drives a jitter buffer on a made-up clock: frames arrive when the script says, and the
// play-out ticks every 20 ms.
class JitterScript {
 public:
  struct Arrival {
    int frame;
    int at_ms;
  };
  struct Played {
    Kind kind;
    int frame;      // from the timestamp; -1 when idle
    int fec_frame;  // the frame whose payload came with a lost slot, -1 when none
    int at_ms;
  };

  // Runs until `end_ms`; the play-out ticks at 20, 40, ... ms.
  std::vector<Played> Run(std::vector<Arrival> arrivals, int end_ms, std::uint32_t base = 0) {
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at_ms < b.at_ms; });
    std::vector<Played> played;
    std::size_t next = 0;
    for (int tick = media::kFrameMs; tick <= end_ms; tick += media::kFrameMs) {
      while (next < arrivals.size() && arrivals[next].at_ms <= tick) {
        buffer.Put(base + arrivals[next].frame * kStep, PayloadOf(arrivals[next].frame),
                   At(arrivals[next].at_ms));
        ++next;
      }
      const JitterBuffer::Slot slot = buffer.Next(At(tick));
      Played p{slot.kind, -1, -1, tick};
      if (slot.kind != Kind::kIdle) p.frame = static_cast<int>((slot.timestamp - base) / kStep);
      if (slot.kind == Kind::kFrame) {
        EXPECT_EQ(FrameOf(slot.payload), p.frame);
      }
      if (slot.kind == Kind::kLost && !slot.payload.empty()) p.fec_frame = FrameOf(slot.payload);
      played.push_back(p);
      if (buffer.playing()) max_buffered_ms = std::max(max_buffered_ms, buffer.BufferedMs());

    }
    return played;
  }

  static std::vector<Played> Audible(const std::vector<Played>& played) {
    std::vector<Played> out;
    for (const Played& p : played) {
      if (p.kind != Kind::kIdle) out.push_back(p);
    }
    return out;
  }
  // The frames that were played from the stream itself, in play-out order.
  static std::vector<int> Frames(const std::vector<Played>& played) {
    std::vector<int> out;
    for (const Played& p : played) {
      if (p.kind == Kind::kFrame) out.push_back(p.frame);
    }
    return out;
  }
  static int Count(const std::vector<Played>& played, Kind kind) {
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                           [kind](const Played& p) { return p.kind == kind; }));
  }

  JitterBuffer buffer;
  int max_buffered_ms = 0;

 private:
  JitterBuffer::Clock::time_point At(int ms) const { return start_ + milliseconds(ms); }
  JitterBuffer::Clock::time_point start_ = JitterBuffer::Clock::now();
};

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int f = from; f < to; ++f) out.push_back(f);
  return out;
}

std::vector<JitterScript::Arrival> Steady(int frames, int first_ms, int skip_from = -1, int skip_to = -1) {
  std::vector<JitterScript::Arrival> arrivals;
  for (int f = 0; f < frames; ++f) {
    if (f >= skip_from && f <= skip_to) continue;
    arrivals.push_back({f, first_ms + f * media::kFrameMs});
  }
  return arrivals;
}

TEST(JitterBufferTest, StartsFortyMillisecondsAfterTheFirstFrameAndPlaysInOrder) {
  JitterScript script;
  const auto played = script.Run(Steady(50, 5), 1400);
  // First arrival at 5 ms; the tick at 40 ms is the first at least 30 ms later, when the
  // frame arrived at 25 ms waits behind it: 35 ms of delay.
  EXPECT_EQ(played[0].kind, Kind::kIdle);
  EXPECT_EQ(played[1].kind, Kind::kFrame);
  EXPECT_EQ(played[1].at_ms, 40);
  // A steady stream plays every frame at its own tick.
  const auto audible = JitterScript::Audible(played);
  for (int f = 0; f < 50; ++f) {
    EXPECT_EQ(audible[f].kind, Kind::kFrame) << f;
    EXPECT_EQ(audible[f].frame, f);
    EXPECT_EQ(audible[f].at_ms, 40 + f * media::kFrameMs);
  }
  EXPECT_EQ(script.max_buffered_ms, media::kFrameMs);
  // Once the stream has been quiet a while the buffer is idle, not concealing for ever.
  EXPECT_EQ(played.back().kind, Kind::kIdle);
  EXPECT_FALSE(script.buffer.playing());
}

TEST(JitterBufferTest, ReorderedFramesComeOutInOrder) {
  auto arrivals = Steady(40, 5);
  for (std::size_t i = 0; i + 1 < arrivals.size(); i += 2) {
    std::swap(arrivals[i].frame, arrivals[i + 1].frame);  // 1, 0, 3, 2, ...
  }
  // And one frame overtaken by three others.
  std::swap(arrivals[20].frame, arrivals[23].frame);
  JitterScript script;
  const auto played = script.Run(arrivals, 1000);
  EXPECT_EQ(JitterScript::Frames(played), Range(0, 40));
  // The buffer grew to take the lateness in, a step or two, with nothing lost.
  EXPECT_LE(JitterScript::Count(JitterScript::Audible(played), Kind::kLost), 2 + 10);
  EXPECT_LE(script.max_buffered_ms, 3 * media::kFrameMs);
}

TEST(JitterBufferTest, LostFramesAreReportedWithTheNextFrameForFec) {
  auto arrivals = Steady(40, 5, 10, 10);
  arrivals.erase(std::remove_if(arrivals.begin(), arrivals.end(),
                                [](const auto& a) { return a.frame == 20 || a.frame == 21; }),
                 arrivals.end());
  JitterScript script;
  const auto audible = JitterScript::Audible(script.Run(arrivals, 1000));
  ASSERT_GE(audible.size(), 40u);
  for (int f = 0; f < 40; ++f) {
    EXPECT_EQ(audible[f].frame, f);
    if (f == 10 || f == 20 || f == 21) {
      EXPECT_EQ(audible[f].kind, Kind::kLost) << f;
    } else {
      EXPECT_EQ(audible[f].kind, Kind::kFrame) << f;
    }
  }
  EXPECT_EQ(audible[10].fec_frame, 11);
  EXPECT_EQ(audible[20].fec_frame, -1);  // 21 is lost too
  EXPECT_EQ(audible[21].fec_frame, 22);
}

TEST(JitterBufferTest, AFrameLaterThanItsTurnIsNotPlayedOutOfOrder) {
  auto arrivals = Steady(30, 5);
  arrivals[12].at_ms += 200;  // long after its turn
  JitterScript script;
  const auto played = script.Run(arrivals, 800);
  std::vector<int> expected = Range(0, 30);
  expected.erase(expected.begin() + 12);
  EXPECT_EQ(JitterScript::Frames(played), expected);
  const auto audible = JitterScript::Audible(played);
  EXPECT_EQ(audible[12].kind, Kind::kLost);
  EXPECT_EQ(audible[12].fec_frame, 13);
}

TEST(JitterBufferTest, DelayNeverExceedsTwoHundredMilliseconds) {
  // Half a second of frames arrives at once, then the stream goes on steadily.
  std::vector<JitterScript::Arrival> arrivals;
  for (int f = 0; f < 25; ++f) arrivals.push_back({f, 5});
  for (int f = 25; f < 100; ++f) arrivals.push_back({f, 5 + f * media::kFrameMs});
  JitterScript script;
  const auto played = script.Run(arrivals, 2200);
  EXPECT_LE(script.max_buffered_ms, media::kJitterMaxMs);
  const auto frames = JitterScript::Frames(played);
  ASSERT_FALSE(frames.empty());
  // What would have waited longer than the bound was skipped; the rest plays in order.
  EXPECT_GE(frames.front(), 25 - media::kJitterMaxMs / media::kFrameMs);
  EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
  EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end());
  for (const auto& p : played) {
    if (p.kind == Kind::kFrame) {
      EXPECT_LE(p.at_ms - std::max(5, 5 + p.frame * media::kFrameMs), media::kJitterMaxMs + media::kFrameMs)
          << p.frame;
    }
  }
  EXPECT_EQ(frames.back(), 99);
}

TEST(JitterBufferTest, AdaptsToJitterWithFewLosses) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay(0, 60);
  std::vector<JitterScript::Arrival> arrivals;
  const int frames = 500;
  for (int f = 0; f < frames; ++f) arrivals.push_back({f, 5 + f * media::kFrameMs + delay(random)});
  JitterScript script;
  const auto played = script.Run(arrivals, frames * media::kFrameMs + 400);
  const auto played_frames = JitterScript::Frames(played);
  EXPECT_TRUE(std::is_sorted(played_frames.begin(), played_frames.end()));
  // The buffer grows past the 60 ms of jitter and loses (almost) nothing.
  EXPECT_GE(static_cast<int>(played_frames.size()), frames * 98 / 100);
  EXPECT_GE(script.max_buffered_ms, 60);
  EXPECT_LE(script.max_buffered_ms, media::kJitterMaxMs);
}

TEST(JitterBufferTest, ANewRunOfTheStreamStartsAfresh) {
  // A new publication far ahead in time, while the buffer is still playing the old one.
  JitterScript script;
  auto arrivals = Steady(10, 5);
  for (int f = 0; f < 10; ++f) arrivals.push_back({f + 5000, 205 + f * media::kFrameMs});
  const auto played = script.Run(arrivals, 600);
  // The old run's last waiting frame gives way; the new one plays whole.
  std::vector<int> expected = Range(0, 9);
  for (int f : Range(5000, 5010)) expected.push_back(f);
  EXPECT_EQ(JitterScript::Frames(played), expected);
}

}  // namespace
