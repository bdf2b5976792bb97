// A WAV file of a sine, for players the tests start.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "file_util.h"

namespace talvo_test {

// 48 kHz mono 16-bit, `seconds` of `hz` at half scale.
inline void WriteToneWav(const std::string& path, double hz, int seconds) {
  constexpr std::uint32_t kRate = 48000;
  const std::uint32_t data_bytes = kRate * 2 * static_cast<std::uint32_t>(seconds);
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  bytes += "RIFF";
  put(36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(data_bytes, 4);
  for (std::uint32_t i = 0; i < data_bytes / 2; ++i) {
    const double sample = 16384 * std::sin(2 * M_PI * hz * i / kRate);
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)), 2);
  }
  WriteFile(path, bytes);
}

}  // namespace talvo_test
