/*
 * Checks the time helpers against a fixed instant and a fixed epoch distance, and the path helpers
 * against literal paths and a temporary folder. The folder test builds on its own steps: it makes
 * a folder tree, writes a file beside it, then measures, reads and deletes that file.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <fstream>

#include "platform/base/path_util.h"
#include "platform/base/time_util.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

TEST(TimeUtilTest, LocalTimeAndFileTimeEpoch) {
  {
    ScopedEnv utc("TZ", "UTC");  // pin the zone so the breakdown is known
    // The C library picks up a changed TZ here; the call after the scope does the same for the
    // restored value.
    tzset();
    nbase::LocalTimeFields t = nbase::ToLocalTime(1796911389007LL);  // 2026-12-10 14:03:09.007 UTC
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 10);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 3);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.millisecond, 7);
    // One millisecond before the epoch is 23:59:59.999 on the last day of 1969, so the split must
    // round down; rounding towards zero would give second 0 and -1 ms.
    nbase::LocalTimeFields before_epoch = nbase::ToLocalTime(-1);
    EXPECT_EQ(before_epoch.year, 1969);
    EXPECT_EQ(before_epoch.millisecond, 999);
  }
  tzset();

  int64_t unix_ms = nbase::NowMilliseconds();
  int64_t file_ms = nbase::NowFileTimeMilliseconds();
  // The milliseconds between the starts of 1601 and 1970. The tolerance covers the time between
  // the two clock reads.
  EXPECT_NEAR(static_cast<double>(file_ms - unix_ms), 11644473600000.0, 1000.0);
}

TEST(PathUtilTest, PartsAndSeparators) {
  EXPECT_EQ(nbase::FilePathApartDirectory("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(nbase::FilePathApartDirectory("c.txt"), "");
  EXPECT_EQ(nbase::FilePathApartFileName(L"/a/b/c.txt"), L"c.txt");
  EXPECT_EQ(nbase::FilePathApartFileName("c.txt"), "c.txt");
  EXPECT_EQ(nbase::AppendSeparator("/a"), "/a/");
  EXPECT_EQ(nbase::AppendSeparator(L"/a/"), L"/a/");
  EXPECT_EQ(nbase::AppendSeparator(""), "");
}

TEST(PathUtilTest, FilesAndFolders) {
  ScopedTempDir dir;
  std::string nested = dir.path() + "x/y/z";
  EXPECT_TRUE(nbase::CreateDirectories(nested));
  EXPECT_TRUE(nbase::CreateDirectories(nested));  // already there is fine
  EXPECT_TRUE(nbase::FilePathIsExist(nested, true));

  std::string file = dir.path() + "f.txt";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is examined.
  std::ofstream(file) << "hello";
  EXPECT_TRUE(nbase::FilePathIsExist(file, false));
  EXPECT_FALSE(nbase::FilePathIsExist(file, true));
  EXPECT_FALSE(nbase::CreateDirectories(file + "/sub"));  // a file is in the way
  EXPECT_EQ(nbase::GetFileSize(file).value_or(0), 5u);
  EXPECT_EQ(nbase::ReadFileToString(file).value_or(""), "hello");
  EXPECT_FALSE(nbase::GetFileSize(nested).has_value());
  EXPECT_TRUE(nbase::DeleteFilePath(file));
  EXPECT_TRUE(nbase::DeleteFilePath(file));  // gone already
  EXPECT_FALSE(nbase::ReadFileToString(file).has_value());
}

}  // namespace
