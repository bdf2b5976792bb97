// 16-bit PCM arithmetic that saturates instead of wrapping.
#pragma once

#include <cstdint>
#include <span>

namespace media {

std::int16_t SaturateSample(double value);

// dst[i] = dst[i] + gain * src[i], each result held to the 16-bit range.
void MixInto(std::span<std::int16_t> dst, std::span<const std::int16_t> src, double gain = 1.0);

// samples[i] = factor * samples[i], truncated toward zero and held to the 16-bit range.
void ScaleSamples(std::span<std::int16_t> samples, double factor);

// Interleaved stereo to mono (the mean of each pair), `mono` holding half as many samples.
void DownmixStereo(std::span<const std::int16_t> stereo, std::span<std::int16_t> mono);
// Mono to interleaved stereo, `stereo` holding twice as many samples.
void UpmixMono(std::span<const std::int16_t> mono, std::span<std::int16_t> stereo);

}  // namespace media
