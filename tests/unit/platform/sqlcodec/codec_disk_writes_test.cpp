// Everything SQLite writes to disk for an encrypted database, seen from below the codec: the
// database, its rollback journal, statement journals, sort spills, temporary tables and
// VACUUM's copy. None of it may hold a row's text in clear.
//
// The spy VFS sits below the codec, so this test has its own binary: in a process where
// the codec was registered first it would see nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/spy_vfs.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kMarker[] = "CLEAR-TEXT-MARKER";

// ---- the work: every kind of file SQLite writes ----

void Run(sqlite3* db, const std::string& sql) {
  ASSERT_EQ(Exec(db, sql), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Returns the kind flags of the files that received the marker in clear.
int MarkedFilesAfterHeavyWork(DbPtr db) {
  spy_vfs::StartRecording(kMarker);
  // Temporary tables and sorts on disk, and page caches small enough to spill mid
  // transaction, so the journal holds many page images.
  Run(db.get(), "PRAGMA temp_store=FILE");
  Run(db.get(), "PRAGMA cache_size=10");
  Run(db.get(), "PRAGMA temp.cache_size=10");
  Run(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT UNIQUE)");
  const std::string rows = std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < 3000) SELECT i, '") +
                           kMarker + " ' || i || ' ' || hex(randomblob(200)) FROM n";
  Run(db.get(), "INSERT INTO t " + rows);
  Run(db.get(), "BEGIN");
  // A statement that changes many rows inside a transaction keeps a statement journal;
  // a savepoint does too.
  Run(db.get(), "SAVEPOINT s");
  Run(db.get(), "UPDATE t SET b = b || ' changed'");
  Run(db.get(), "ROLLBACK TO s");
  Run(db.get(), "UPDATE t SET b = b || ' kept' WHERE a % 2 = 0");
  Run(db.get(), "COMMIT");
  Run(db.get(), "CREATE TEMP TABLE copy AS SELECT * FROM t");
  Run(db.get(), "CREATE INDEX t_by_text ON t(substr(b, 20), a)");
  std::vector<Row> sorted;
  EXPECT_EQ(ReadRows(db.get(), "SELECT a, b FROM copy ORDER BY substr(b, 25) DESC", sorted),
            SQLITE_DONE);
  EXPECT_EQ(sorted.size(), 3000u);
  Run(db.get(), "VACUUM");
  EXPECT_EQ(QueryText(db.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(QueryText(db.get(), "SELECT count(*) FROM t WHERE b LIKE '%kept'"), "1500");
  db.reset();  // closing writes too
  EXPECT_GT(spy_vfs::Writes(), 100);
  return spy_vfs::MarkedFileKinds();
}

TEST(CodecDiskWritesTest, AnEncryptedDatabaseWritesNoClearTextToAnyFile) {
  ASSERT_TRUE(spy_vfs::InstallUnderTheCodec());
  ScopedTempDir dir;
  EXPECT_EQ(MarkedFilesAfterHeavyWork(OpenWithKey(dir.path() + "keyed.db", "disk test key")), 0);
}

TEST(CodecDiskWritesTest, WithoutTheCodecTheTextReachesEveryKindOfFile) {
  // Straight on the spy, without the codec, the same work puts the text into the database,
  // its journal and every kind of temporary file: proof that the spy sees them all.
  ASSERT_TRUE(spy_vfs::InstallUnderTheCodec());
  ScopedTempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open_v2((dir.path() + "plain.db").c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, spy_vfs::kName);
  const int marked = MarkedFilesAfterHeavyWork(DbPtr(db));
  EXPECT_TRUE(marked & SQLITE_OPEN_MAIN_DB);
  EXPECT_TRUE(marked & SQLITE_OPEN_MAIN_JOURNAL);
  EXPECT_TRUE(marked & SQLITE_OPEN_SUBJOURNAL);
  EXPECT_TRUE(marked & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB));
  EXPECT_TRUE(marked & SQLITE_OPEN_TEMP_JOURNAL);
}

}  // namespace
