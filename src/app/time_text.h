// Time stamps and time texts.
#pragma once

#include <cstdint>
#include <string>

// Milliseconds since 1601-01-01 00:00 UTC, in decimal.
std::string GetTimeStampString();
// The local date and time of a Unix time: "2026-12-10 14:03:09".
std::wstring FormatUnixTime(int64_t unix_seconds);
// "01:15" for 75; negative counts read as 0.
std::string FormatMinSec(int seconds);
// The age in whole years of a "yyyy-MM-dd" birthday today (one less until this year's
// birthday has come). Text that is not such a date is returned unchanged; a date in the
// future gives "0".
std::string GetAgeFromBirthday(const std::string& birthday);
std::string GetAgeFromBirthdayOn(const std::string& birthday, int year, int month, int day);
