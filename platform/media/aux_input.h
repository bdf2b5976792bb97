// The aux input (music mixed into the published stream): each 20 ms the source is asked for
// up to 20 ms of 16-bit PCM at a rate and channel count of its choosing, which becomes 48 kHz
// stereo here (speexdsp's resampler for other rates).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

struct SpeexResamplerState_;

namespace media {

struct AuxRequest {
  std::uint8_t* data = nullptr;
  int length = 0;       // in: the capacity in bytes; out: the bytes filled
  int sample_rate = 0;  // out
  int channels = 0;     // out: 1 or 2
};
using AuxSource = std::function<void(AuxRequest&)>;

class AuxInput {
 public:
  static constexpr int kCapacityBytes = 2 * 2 * 960;  // 20 ms of 48 kHz stereo

  AuxInput() = default;
  ~AuxInput();
  AuxInput(const AuxInput&) = delete;
  AuxInput& operator=(const AuxInput&) = delete;

  // One stereo 48 kHz frame from `source`, zeros where it had nothing. False when it gave
  // nothing usable this time.
  bool Pull(const AuxSource& source, std::span<std::int16_t> stereo_frame);
  void Reset();

 private:
  void Append(const std::int16_t* samples, std::size_t frames, int channels);

  SpeexResamplerState_* resampler_ = nullptr;
  int resampler_rate_ = 0;
  int resampler_channels_ = 0;
  std::deque<std::int16_t> pending_;  // 48 kHz stereo, interleaved
};

}  // namespace media
