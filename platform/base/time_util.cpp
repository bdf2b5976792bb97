/*
 * Reads the system clock and turns moments into local calendar fields. Everything derives from one
 * microsecond reading, cut to milliseconds and shifted for the 1601 epoch.
 */
#include "platform/base/time_util.h"

#include <chrono>
#include <ctime>

namespace nbase {

int64_t NowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t NowMilliseconds() { return NowMicroseconds() / 1000; }

int64_t NowFileTimeMilliseconds() { return NowMilliseconds() + kFileTimeEpochOffsetMs; }

LocalTimeFields ToLocalTime(int64_t unix_ms) {
  // Floor division keeps the millisecond field in 0..999 for moments before 1970 too.
  int64_t seconds = unix_ms / 1000;
  int64_t millis = unix_ms % 1000;
  // For -1 ms the division gives 0 and the remainder -1, which become second -1 and millisecond
  // 999.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTimeFields fields;
  // tm_year counts from 1900 and tm_mon from 0.
  fields.year = tm.tm_year + 1900;
  fields.month = tm.tm_mon + 1;
  fields.day = tm.tm_mday;
  fields.hour = tm.tm_hour;
  fields.minute = tm.tm_min;
  fields.second = tm.tm_sec;
  fields.millisecond = static_cast<int>(millis);
  return fields;
}

LocalTimeFields LocalNow() { return ToLocalTime(NowMilliseconds()); }

}  // namespace nbase
