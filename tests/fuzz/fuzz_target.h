// What every fuzz target defines: libFuzzer's entry point. In the sanitizer build with clang the
// target is a libFuzzer program; elsewhere replay_main.cpp runs the committed inputs through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace talvo_fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace talvo_fuzz
