// Capture and playback streams on a sound-server device: 48 kHz 16-bit, asking the server for
// 20 ms fragments with the latency adjusted to them. Made, used and destroyed with the loop's
// lock held; their callbacks run on the loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct pa_stream;

namespace media {

class SoundServer;

class CaptureStream {
 public:
  // Called for each complete 20 ms stereo frame.
  using FrameCallback = std::function<void(std::span<std::int16_t> stereo_frame)>;

  // `device` empty: the server's default input. Null with *error set when refused.
  static std::unique_ptr<CaptureStream> Open(SoundServer& server, const std::string& device,
                                             FrameCallback on_frame, std::string* error);
  ~CaptureStream();
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

 private:
  explicit CaptureStream(FrameCallback on_frame) : on_frame_(std::move(on_frame)) {}
  static void OnRead(pa_stream* stream, size_t bytes, void* userdata);

  pa_stream* stream_ = nullptr;
  FrameCallback on_frame_;
  std::vector<std::int16_t> pending_;
};

class PlaybackStream {
 public:
  // Fills one 20 ms mono frame; `play_at_us` is when its first sample will be heard
  // (CLOCK_MONOTONIC microseconds).
  using FillCallback = std::function<void(std::span<std::int16_t> mono_frame, std::int64_t play_at_us)>;

  static std::unique_ptr<PlaybackStream> Open(SoundServer& server, const std::string& device,
                                              FillCallback fill, std::string* error);
  ~PlaybackStream();
  PlaybackStream(const PlaybackStream&) = delete;
  PlaybackStream& operator=(const PlaybackStream&) = delete;

 private:
  explicit PlaybackStream(FillCallback fill) : fill_(std::move(fill)) {}
  static void OnWrite(pa_stream* stream, size_t bytes, void* userdata);

  pa_stream* stream_ = nullptr;
  FillCallback fill_;
};

}  // namespace media
