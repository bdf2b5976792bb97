// One remote stream being played: its jitter buffer, its decoder, its volume and its level.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/jitter_buffer.h"
#include "platform/media/level_meter.h"
#include "platform/media/media_constants.h"
#include "platform/media/opus_codec.h"

namespace media {

class RemoteStream {
 public:
  struct PlayedFrame {
    bool from_stream = false;   // sound of the stream: decoded, rebuilt or concealed
    bool original = false;      // the frame `timestamp` itself (decoded, or rebuilt by FEC)
    std::uint32_t timestamp = 0;
  };

  // Null when no decoder can be had.
  static std::unique_ptr<RemoteStream> Create(std::uint32_t stream);

  std::uint32_t stream() const { return stream_; }
  // Play volume in percent (100: as sent).
  int volume() const { return volume_; }
  void set_volume(int percent) { volume_ = percent; }

  void OnFrame(std::uint32_t timestamp, std::vector<std::uint8_t> payload, JitterBuffer::Clock::time_point now);

  // The next 20 ms of the stream (mono, at its own level); silence while it is idle.
  PlayedFrame Next(JitterBuffer::Clock::time_point now, std::span<std::int16_t> out);

  int Level(LevelScale scale) const { return level_.Level(scale); }
  const JitterBuffer& jitter() const { return jitter_; }

 private:
  RemoteStream(std::uint32_t stream, std::unique_ptr<OpusFrameDecoder> decoder)
      : stream_(stream), decoder_(std::move(decoder)) {}

  std::uint32_t stream_;
  std::unique_ptr<OpusFrameDecoder> decoder_;
  JitterBuffer jitter_;
  LevelMeter level_;
  int volume_ = 100;
  bool decoding_ = false;  // the decoder holds state from earlier frames
};

}  // namespace media
