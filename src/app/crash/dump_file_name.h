// The dump file's name, built without allocation so the crash handler can use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

struct CivilTime {
  int year, month, day, hour, minute, second;
};

// The calendar fields of `local_seconds`, a count of seconds since 1970-01-01 00:00 in the
// local time zone (UTC seconds plus the zone's offset). Pure arithmetic, signal-safe.
CivilTime CivilFromSeconds(int64_t local_seconds);

// Length of "%04d%02d%02d_%02d%02d%02d.dmp" plus the terminator.
inline constexpr size_t kDumpFileNameSize = 20;

// Writes "yyyymmdd_hhmmss.dmp" and its terminator into `out` (kDumpFileNameSize bytes).
void FormatDumpFileName(const CivilTime& t, char* out);

}  // namespace crash
