/*
 * Produces the sound of an input that is not a device, as interleaved stereo written into the
 * caller's buffer. MakeFrameSource picks silence, a tone or a looped WAV from the setting and
 * falls back to silence. The tone and the WAV each keep a position between reads, so the next
 * frame continues where the last one ended.
 */
#include "platform/media/frame_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/media/media_constants.h"
#include "platform/media/wav_file.h"

namespace media {

namespace {
constexpr double kToneAmplitude = 16384.0;
}

void SilenceSource::Read(std::span<std::int16_t> frame) { std::fill(frame.begin(), frame.end(), 0); }

// The casts widen before the multiplication: in 32-bit int, 48000 times the milliseconds would
// overflow past about 44 seconds.
ToneSource::ToneSource(double hz, int on_ms, int period_ms)
    : phase_step_(2.0 * std::numbers::pi * hz / kSampleRate),
      on_samples_(static_cast<std::uint64_t>(on_ms) * kSampleRate / 1000),
      period_samples_(static_cast<std::uint64_t>(period_ms) * kSampleRate / 1000) {}

void ToneSource::Read(std::span<std::int16_t> frame) {
  for (std::size_t i = 0; i + 1 < frame.size(); i += 2, ++position_) {
    // With 200 ms on in a period of 1000 ms, positions 0 to 9599 of each 48000 sound. The position
    // also advances through the pauses.
    const bool on = period_samples_ == 0 || position_ % period_samples_ < on_samples_;
    // The phase comes from the position, so rounding never accumulates over a long run.
    const double phase = std::fmod(phase_step_ * static_cast<double>(position_), 2.0 * std::numbers::pi);
    const auto sample = on ? static_cast<std::int16_t>(std::lround(kToneAmplitude * std::sin(phase))) : std::int16_t{0};
    frame[i] = frame[i + 1] = sample;
  }
}

WavLoopSource::WavLoopSource(int channels, std::vector<std::int16_t> samples)
    : channels_(channels), samples_(std::move(samples)) {}

void WavLoopSource::Read(std::span<std::int16_t> frame) {
  // `samples_` must hold at least one whole sample frame, since `frames` is the divisor below.
  const std::size_t frames = samples_.size() / channels_;
  for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
    const std::int16_t* in = samples_.data() + position_ * channels_;
    frame[i] = in[0];
    frame[i + 1] = channels_ == 2 ? in[1] : in[0];
    // Wrapping inside the loop joins the file's end to its start without a gap, even in mid-frame.
    position_ = (position_ + 1) % frames;
  }
}

std::unique_ptr<FrameSource> MakeFrameSource(const InputEnd& setting,
                                             const std::function<void(const std::string&)>& log) {
  switch (setting.kind) {
    case InputEnd::Kind::kTone:
      return std::make_unique<ToneSource>(setting.tone_hz, setting.tone_on_ms, setting.tone_period_ms);
    case InputEnd::Kind::kFile: {
      std::string error;
      if (auto wav = ReadWav(setting.path, &error)) {
        return std::make_unique<WavLoopSource>(wav->channels, std::move(wav->samples));
      }
      log(error + "; the input is silence");
      break;
    }
    case InputEnd::Kind::kDevice:
    case InputEnd::Kind::kSilence:
      break;
  }
  return std::make_unique<SilenceSource>();
}

}  // namespace media
