/*
 * Turns local seconds since 1970 into a calendar time, and that into a dump file name.
 */
#include "app/crash/dump_file_name.h"

namespace crash {
namespace {

// Rounds down, so times before 1970 work: -1 second gives day -1 and second 86399.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void PutDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// Days to civil date after the well-known era-based algorithm (proleptic Gregorian).
CivilTime CivilFromSeconds(int64_t local_seconds) {
  const int64_t days = FloorDiv(local_seconds, 86400);
  const int64_t secs = local_seconds - days * 86400;
  // Counts days from 1 March of year 0, which puts the leap day last in each counted year.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Day 0 gives doy 306 and mp 10, hence 1 January, and the year
  // moves up from 1969 to 1970.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilTime{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                   static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                   static_cast<int>(secs % 60)};
}

void FormatDumpFileName(const CivilTime& t, char* out) {
  PutDigits(out, t.year, 4);
  PutDigits(out + 4, t.month, 2);
  PutDigits(out + 6, t.day, 2);
  out[8] = '_';
  PutDigits(out + 9, t.hour, 2);
  PutDigits(out + 11, t.minute, 2);
  PutDigits(out + 13, t.second, 2);
  const char ext[] = ".dmp";
  // The size includes the terminating NUL, so the buffer needs 20 bytes.
  for (size_t i = 0; i < sizeof(ext); ++i) out[15 + i] = ext[i];
}

}  // namespace crash
