// What the kit captured and the SDK has not taken yet: 48 kHz 16-bit stereo, at most 200 ms,
// the oldest dropped when more comes. Filled on the kit's loop thread, read on the SDK's audio
// thread; a reader never waits for the writer beyond a copy.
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

inline constexpr int kMusicRate = 48000;
inline constexpr int kMusicChannels = 2;
inline constexpr std::size_t kFrameBytes = 2 * kMusicChannels;
inline constexpr std::size_t kRingFrames = kMusicRate / 5;  // 200 ms

class MusicRing {
 public:
  MusicRing();
  ~MusicRing();
  MusicRing(const MusicRing&) = delete;
  MusicRing& operator=(const MusicRing&) = delete;

  // Recording: Push feeds, Read drains; silence when dry. A generator (a tone, a file) makes
  // what is read instead. Stopped: Read gives nothing.
  void StartRecording();
  void StartRecording(std::unique_ptr<media::FrameSource> generator);
  void Stop();
  bool recording() const;

  // Whole frames only; a trailing part frame is dropped.
  void Push(std::span<const std::uint8_t> bytes);
  // At most `capacity` bytes (whole frames); the bytes written, 0 while stopped.
  std::size_t Read(std::uint8_t* out, std::size_t capacity);
  std::size_t buffered_frames() const;

 private:
  void PushFrames(const std::int16_t* samples, std::size_t frames);

  mutable std::mutex mutex_;
  bool recording_ = false;
  std::unique_ptr<media::FrameSource> generator_;
  std::vector<std::int16_t> ring_;  // kRingFrames interleaved stereo frames
  std::size_t head_ = 0;            // first buffered frame
  std::size_t count_ = 0;           // buffered frames
};

}  // namespace audiohook
