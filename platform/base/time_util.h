// Wall-clock time helpers.
#pragma once

#include <cstdint>

namespace nbase {

// Milliseconds between 1601-01-01 (the Windows file-time epoch) and 1970-01-01, both UTC.
inline constexpr int64_t kFileTimeEpochOffsetMs = 11644473600000LL;

struct LocalTimeFields {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Microseconds since 1970-01-01 UTC.
int64_t NowMicroseconds();
// Milliseconds since 1970-01-01 UTC.
int64_t NowMilliseconds();
// Milliseconds since 1601-01-01 UTC.
int64_t NowFileTimeMilliseconds();

// The local calendar time of a moment given in milliseconds since 1970-01-01 UTC.
LocalTimeFields ToLocalTime(int64_t unix_ms);
LocalTimeFields LocalNow();

}  // namespace nbase
