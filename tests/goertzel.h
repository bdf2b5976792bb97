// Finding a tone in sound: the Goertzel algorithm for one frequency, for tests that check what
// a client heard.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace talvo_test {

// The amplitude (in sample units, full scale 32768) of the `hz` component of `samples`,
// taken at `rate` samples a second.
inline double ToneAmplitude(std::span<const std::int16_t> samples, double hz, double rate = 48000) {
  if (samples.empty()) return 0;
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / rate);
  double s1 = 0, s2 = 0;
  for (std::int16_t sample : samples) {
    const double s0 = sample + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / samples.size();
}

}  // namespace talvo_test
