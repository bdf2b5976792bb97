// What the kit captured and the SDK has not taken yet: 48 kHz 16-bit stereo, at most 200 ms,
// the oldest dropped when more comes. Filled by pushes (a record stream on the kit's loop
// thread), or by a feed that each read takes from first (the server's pipe, on the SDK's own
// audio thread, so no thread of the kit wakes for the sound); a reader never waits beyond a
// copy.
// The server hands the sound over in fragments larger than what the SDK takes at a time, so the
// fill swings; what never drains over a whole window (a start-up burst, a writer's clock a
// little fast) is a standing backlog that would delay the music for good: beyond the target
// fill it is dropped, oldest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace media {
class FrameSource;
}

namespace audiohook {

// Sound that has come and waits to be taken, as from a pipe the sound server writes.
class MusicFeed {
 public:
  virtual ~MusicFeed() = default;
  // What has come, at most out.size() bytes, whole frames only; never waits.
  virtual std::size_t Take(std::span<std::uint8_t> out) = 0;
};

inline constexpr int kMusicRate = 48000;
inline constexpr int kMusicChannels = 2;
inline constexpr std::size_t kFrameBytes = 2 * kMusicChannels;
inline constexpr std::size_t kRingFrames = kMusicRate / 5;  // 200 ms
// The lowest fill a window of reads may leave standing, and the window, in frames read.
inline constexpr std::size_t kTargetFillFrames = kMusicRate / 50;  // 20 ms
inline constexpr std::size_t kBacklogWindowFrames = kMusicRate;    // 1 s

class MusicRing {
 public:
  MusicRing();
  ~MusicRing();
  MusicRing(const MusicRing&) = delete;
  MusicRing& operator=(const MusicRing&) = delete;

  // Recording: Push feeds, Read drains; silence when dry. A generator (a tone, a file) makes
  // what is read instead; a feed is taken from at each read. Stopped: Read gives nothing.
  void StartRecording();
  void StartRecording(std::unique_ptr<media::FrameSource> generator);
  void StartRecording(std::unique_ptr<MusicFeed> feed);
  void Stop();
  bool recording() const;

  // Whole frames only; a trailing part frame is dropped.
  void Push(std::span<const std::uint8_t> bytes);
  // At most `capacity` bytes (whole frames); the bytes written, 0 while stopped.
  std::size_t Read(std::uint8_t* out, std::size_t capacity);
  std::size_t buffered_frames() const;

 private:
  void Start(std::unique_ptr<media::FrameSource> generator, std::unique_ptr<MusicFeed> feed);
  void PushFrames(const std::uint8_t* bytes, std::size_t frames);
  // Everything the feed has, into the ring.
  void TakeFeed();
  // After each read: the window's lowest fill noted, a standing backlog dropped at its end.
  void DrainBacklog(std::size_t frames_asked);

  mutable std::mutex mutex_;
  bool recording_ = false;
  std::unique_ptr<media::FrameSource> generator_;
  std::unique_ptr<MusicFeed> feed_;
  std::vector<std::uint8_t> feed_buffer_;  // what one take from the feed may bring
  std::vector<std::int16_t> ring_;  // kRingFrames interleaved stereo frames
  std::size_t head_ = 0;            // first buffered frame
  std::size_t count_ = 0;           // buffered frames
  std::size_t window_asked_ = 0;    // frames asked for in this window
  std::size_t window_lowest_ = kRingFrames;  // the lowest fill a read of it left
};

}  // namespace audiohook
