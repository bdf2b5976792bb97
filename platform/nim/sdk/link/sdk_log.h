// The SDK's own diagnostics: one line on stderr, so a program's output is left alone.
#pragma once

#include <cstdio>
#include <string>

namespace nim_sdk {

inline void SdkLog(const std::string& line) {
  std::fprintf(stderr, "nim: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace nim_sdk
