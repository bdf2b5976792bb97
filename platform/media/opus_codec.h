// Opus at 48 kHz with 20 ms frames: the encoder of the published stream (mono, or stereo for
// a stereo capture; 32 kb/s with in-band FEC) and the decoder of one remote stream (mono).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace media {

class OpusFrameEncoder {
 public:
  // Null when libopus refuses the settings.
  static std::unique_ptr<OpusFrameEncoder> Create(int channels);
  ~OpusFrameEncoder();
  OpusFrameEncoder(const OpusFrameEncoder&) = delete;
  OpusFrameEncoder& operator=(const OpusFrameEncoder&) = delete;

  int channels() const { return channels_; }
  // One frame of kFrameSamples per channel, interleaved; empty when encoding failed.
  std::vector<std::uint8_t> Encode(std::span<const std::int16_t> frame);
  // Forgets what it encoded before: the next frame is coded as the first of a stream.
  void Reset();

 private:
  OpusFrameEncoder(OpusEncoder* encoder, int channels) : encoder_(encoder), channels_(channels) {}
  OpusEncoder* encoder_;
  int channels_;
};

class OpusFrameDecoder {
 public:
  static std::unique_ptr<OpusFrameDecoder> Create();
  ~OpusFrameDecoder();
  OpusFrameDecoder(const OpusFrameDecoder&) = delete;
  OpusFrameDecoder& operator=(const OpusFrameDecoder&) = delete;

  // Each fills `out` (kFrameSamples mono samples).
  // A frame that does not decode to exactly one 20 ms frame is concealed as lost; false then.
  bool Decode(std::span<const std::uint8_t> packet, std::span<std::int16_t> out);
  // A lost frame rebuilt from the FEC data in the frame after it; concealed when that fails.
  bool DecodeFromNext(std::span<const std::uint8_t> next_packet, std::span<std::int16_t> out);
  // A lost frame without help: the decoder's concealment.
  void Conceal(std::span<std::int16_t> out);
  void Reset();

 private:
  explicit OpusFrameDecoder(OpusDecoder* decoder) : decoder_(decoder) {}
  bool DecodeOrConceal(std::span<const std::uint8_t> packet, std::span<std::int16_t> out,
                       bool from_fec);
  OpusDecoder* decoder_;
};

}  // namespace media
