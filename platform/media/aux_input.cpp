/*
 * Turns whatever PCM a source delivers into fixed-size 48 kHz stereo frames. Pull asks the source
 * once, checks the answer, resamples it if the rate differs, and queues it through Append; the
 * frame is then cut from the front of that queue. The queue and the resampler live across calls,
 * so uneven deliveries even out.
 */
#include "platform/media/aux_input.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/media/media_constants.h"

namespace media {

namespace {
constexpr int kResamplerQuality = 5;
// More than this waiting (a source that gives more than it should) is dropped.
constexpr std::size_t kMaxPending = 4 * 2 * kFrameSamples;
}  // namespace

AuxInput::~AuxInput() { Reset(); }

// Also empties the queue, so a change of rate or channel count in Pull discards samples still
// waiting from the earlier format.
void AuxInput::Reset() {
  if (resampler_) speex_resampler_destroy(resampler_);
  resampler_ = nullptr;
  resampler_rate_ = resampler_channels_ = 0;
  pending_.clear();
}

// Mono is doubled into both channels: for i = 3 it reads samples[3] twice, while stereo reads
// samples[6] and samples[7].
void AuxInput::Append(const std::int16_t* samples, std::size_t frames, int channels) {
  for (std::size_t i = 0; i < frames; ++i) {
    pending_.push_back(samples[i * channels]);
    pending_.push_back(samples[i * channels + (channels == 2 ? 1 : 0)]);
  }
  while (pending_.size() > kMaxPending) pending_.pop_front();
}

bool AuxInput::Pull(const AuxSource& source, std::span<std::int16_t> stereo_frame) {
  alignas(std::int16_t) std::array<std::uint8_t, kCapacityBytes> buffer{};
  AuxRequest request{buffer.data(), kCapacityBytes, 0, 0};
  source(request);
  // The source fills these fields itself, so they are checked before the length and channel count
  // are used to index and divide.
  const bool usable = request.length > 0 && request.length <= kCapacityBytes &&
                      (request.channels == 1 || request.channels == 2) && request.sample_rate >= 8000 &&
                      request.sample_rate <= 192000;
  if (usable) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.data());
    // Bytes to frames per channel: 3840 bytes of stereo are 1920 samples, or 960 frames.
    const auto frames = static_cast<spx_uint32_t>(request.length / 2 / request.channels);
    if (request.sample_rate == kSampleRate) {
      Append(samples, frames, request.channels);
    } else {
      // The resampler carries filter history from one call to the next, so it is kept while the
      // format stays the same.
      if (!resampler_ || resampler_rate_ != request.sample_rate || resampler_channels_ != request.channels) {
        Reset();
        int error = 0;
        resampler_ = speex_resampler_init(static_cast<spx_uint32_t>(request.channels),
                                          static_cast<spx_uint32_t>(request.sample_rate), kSampleRate,
                                          kResamplerQuality, &error);
        resampler_rate_ = request.sample_rate;
        resampler_channels_ = request.channels;
      }
      if (resampler_) {
        spx_uint32_t in_frames = frames;
        // Both counts are per channel and work both ways: room available going in, frames really
        // written coming out.
        spx_uint32_t out_frames = 2 * kFrameSamples;
        std::vector<std::int16_t> out(out_frames * request.channels);
        speex_resampler_process_interleaved_int(resampler_, samples, &in_frames, out.data(), &out_frames);
        Append(out.data(), out_frames, request.channels);
      }
    }
  }
  // What exceeds one frame waits for the next call; a shortage is filled with zeros.
  const std::size_t take = std::min(pending_.size(), stereo_frame.size());
  std::copy_n(pending_.begin(), take, stereo_frame.begin());
  std::fill(stereo_frame.begin() + take, stereo_frame.end(), 0);
  pending_.erase(pending_.begin(), pending_.begin() + take);
  return usable;
}

}  // namespace media
