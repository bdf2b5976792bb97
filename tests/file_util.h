// Whole-file reads and writes for tests, in bytes; header-only so tests of any layer can use it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace talvo_test {

// The file's bytes; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace talvo_test
