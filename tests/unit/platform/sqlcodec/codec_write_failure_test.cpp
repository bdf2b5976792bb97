// A write to the database file that fails half-way through a commit: SQLite puts the pages
// back from the rollback journal, and they must go back under the key they were read with.
// Uses the spy VFS below the codec, so it lives in the disk-writes binary.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/sqlcodec/codec.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/spy_vfs.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kOldKey[] = "the key before";
constexpr char kNewKey[] = "the key after";
constexpr int kRows = 2000;

// Lets every write through again when a test ends, whatever happened.
struct FailureGuard {
  explicit FailureGuard(int count) { spy_vfs::FailMainDatabaseWrite(count); }
  ~FailureGuard() { spy_vfs::FailMainDatabaseWrite(0); }
};

std::vector<Row> ExpectedRows() {
  std::vector<Row> rows;
  for (int i = 1; i <= kRows; ++i) rows.emplace_back(i, "row " + std::to_string(i));
  return rows;
}

void CreateDatabase(const std::string& path) {
  DbPtr db = OpenWithKey(path, kOldKey);
  ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
  ASSERT_EQ(Exec(db.get(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < " + std::to_string(kRows) +
                               ") INSERT INTO t SELECT i, 'row ' || i FROM n"),
            SQLITE_OK);
}

void ExpectRows(sqlite3* db) {
  std::vector<Row> rows;
  EXPECT_EQ(ReadRows(db, "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
  EXPECT_EQ(rows, ExpectedRows());
  EXPECT_EQ(QueryText(db, "PRAGMA integrity_check"), "ok");
}

TEST(CodecWriteFailureTest, ARekeyWhoseCommitFailsLeavesTheDatabaseUnderTheOldKey) {
  ASSERT_TRUE(spy_vfs::InstallUnderTheCodec());
  // Failing at different points of the commit: the first page, a few pages in, later on.
  for (const int failing_write : {1, 3, 8}) {
    SCOPED_TRACE(failing_write);
    ScopedTempDir dir;
    const std::string path = dir.path() + "rekey.db";
    CreateDatabase(path);
    {
      DbPtr db = OpenWithKey(path, kOldKey);
      {
        FailureGuard failure(failing_write);
        EXPECT_NE(sqlcodec::Rekey(db.get(), kNewKey, sizeof(kNewKey) - 1), SQLITE_OK);
      }
      ExpectRows(db.get());
    }
    DbPtr db = OpenWithKey(path, kOldKey);
    ExpectRows(db.get());
  }
}

TEST(CodecWriteFailureTest, AFailedCommitLeavesTheRowsAsTheyWere) {
  ASSERT_TRUE(spy_vfs::InstallUnderTheCodec());
  ScopedTempDir dir;
  const std::string path = dir.path() + "commit.db";
  CreateDatabase(path);
  {
    DbPtr db = OpenWithKey(path, kOldKey);
    FailureGuard failure(2);
    EXPECT_NE(Exec(db.get(), "UPDATE t SET b = 'changed ' || a"), SQLITE_OK);
  }
  DbPtr db = OpenWithKey(path, kOldKey);
  ExpectRows(db.get());
}

}  // namespace
