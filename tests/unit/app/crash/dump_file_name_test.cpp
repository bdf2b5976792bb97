/*
 * Turns seconds since 1970, already shifted to local time, into dump file names and compares them
 * with known dates, including leap days and a second before 1970.
 */
#include "app/crash/dump_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string NameAt(int64_t local_seconds) {
  char out[crash::kDumpFileNameSize];
  crash::FormatDumpFileName(crash::CivilFromSeconds(local_seconds), out);
  // The conversion to std::string stops at the terminator, so the formatter must write one after
  // the 19 characters.
  return out;
}

TEST(DumpFileNameTest, NamesTheLocalSecond) {
  struct Case {
    int64_t seconds;
    const char* name;
  } cases[] = {
      {0, "19700101_000000.dmp"},
      {1796911389, "20261210_140309.dmp"},   // 2026-12-10 14:03:09
      {1709251199, "20240229_235959.dmp"},   // leap day, last second
      {1709251200, "20240301_000000.dmp"},
      {951782400, "20000229_000000.dmp"},    // century leap year
      {-1, "19691231_235959.dmp"},
      {4102444800, "21000101_000000.dmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameAt(c.seconds), c.name) << c.seconds;
}

}  // namespace
