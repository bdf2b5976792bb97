// Everything SQLite writes to disk for an encrypted database, seen from below the codec: the
// database, its rollback journal, statement journals, sort spills, temporary tables and
// VACUUM's copy. None of it may hold a row's text in clear.
//
// A recording VFS is made the default before the codec layers itself over it, so this test
// has its own binary: in a process where the codec was registered first it would see nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlcodec/codec.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kMarker[] = "CLEAR-TEXT-MARKER";
constexpr char kSpyVfsName[] = "talvo-test-spy";

// ---- a VFS over "unix" that notes which kinds of file received the marker ----

sqlite3_vfs* g_unix = nullptr;
std::mutex g_seen_mutex;
int g_writes = 0;
int g_marked_flags = 0;  // the SQLITE_OPEN_* kind flags of files that received the marker

struct SpyFile {
  sqlite3_file base;
  int kind_flags;
  sqlite3_file* real;
};

constexpr int kKindFlags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB |
                           SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_TEMP_JOURNAL |
                           SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<SpyFile*>(file)->real; }

int SpyWrite(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  const auto* bytes = static_cast<const char*>(data);
  const bool marked = std::string_view(bytes, size).find(kMarker) != std::string_view::npos;
  {
    std::lock_guard<std::mutex> lock(g_seen_mutex);
    ++g_writes;
    if (marked) g_marked_flags |= reinterpret_cast<SpyFile*>(file)->kind_flags;
  }
  return Real(file)->pMethods->xWrite(Real(file), data, size, offset);
}

int SpyClose(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
int SpyRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
  return Real(f)->pMethods->xRead(Real(f), d, n, o);
}
int SpyTruncate(sqlite3_file* f, sqlite3_int64 n) {
  return Real(f)->pMethods->xTruncate(Real(f), n);
}
int SpySync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int SpyFileSize(sqlite3_file* f, sqlite3_int64* n) {
  return Real(f)->pMethods->xFileSize(Real(f), n);
}
int SpyLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int SpyUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int SpyCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int SpyFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SpySectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int SpyDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1: no shared memory and no memory mapping, neither of which the codec uses.
const sqlite3_io_methods kSpyMethods = {
    1,           SpyClose,       SpyRead,          SpyWrite,
    SpyTruncate, SpySync,        SpyFileSize,      SpyLock,
    SpyUnlock,   SpyCheckReservedLock, SpyFileControl, SpySectorSize,
    SpyDeviceCharacteristics,
};

int SpyOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* spy = reinterpret_cast<SpyFile*>(file);
  spy->base.pMethods = nullptr;
  spy->kind_flags = flags & kKindFlags;
  spy->real = reinterpret_cast<sqlite3_file*>(spy + 1);
  const int rc = g_unix->xOpen(g_unix, name, spy->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (spy->real->pMethods) spy->real->pMethods->xClose(spy->real);
    return rc;
  }
  spy->base.pMethods = &kSpyMethods;
  return SQLITE_OK;
}

sqlite3_vfs MakeSpyVfs() {
  g_unix = sqlite3_vfs_find("unix");
  sqlite3_vfs vfs = *g_unix;  // everything but opening files goes straight to "unix"
  vfs.pNext = nullptr;
  vfs.zName = kSpyVfsName;
  vfs.szOsFile = static_cast<int>(sizeof(SpyFile)) + g_unix->szOsFile;
  vfs.xOpen = SpyOpen;
  vfs.iVersion = 1;
  return vfs;
}

void InstallSpyUnderTheCodec() {
  static sqlite3_vfs spy = MakeSpyVfs();
  static const bool installed = [] {
    return sqlite3_vfs_register(&spy, 1) == SQLITE_OK && sqlcodec::RegisterCodecVfs();
  }();
  ASSERT_TRUE(installed);
}

// ---- the work: every kind of file SQLite writes ----

void Run(sqlite3* db, const std::string& sql) {
  ASSERT_EQ(Exec(db, sql), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Returns the kind flags of the files that received the marker in clear.
int MarkedFilesAfterHeavyWork(DbPtr db) {
  {
    std::lock_guard<std::mutex> lock(g_seen_mutex);
    g_writes = 0;
    g_marked_flags = 0;
  }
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
  std::lock_guard<std::mutex> lock(g_seen_mutex);
  EXPECT_GT(g_writes, 100);
  return g_marked_flags;
}

TEST(CodecDiskWritesTest, AnEncryptedDatabaseWritesNoClearTextToAnyFile) {
  InstallSpyUnderTheCodec();
  ScopedTempDir dir;
  EXPECT_EQ(MarkedFilesAfterHeavyWork(OpenWithKey(dir.path() + "keyed.db", "disk test key")), 0);
}

TEST(CodecDiskWritesTest, WithoutTheCodecTheTextReachesEveryKindOfFile) {
  // Straight on the spy, without the codec, the same work puts the text into the database,
  // its journal and every kind of temporary file: proof that the spy sees them all.
  InstallSpyUnderTheCodec();
  ScopedTempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open_v2((dir.path() + "plain.db").c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kSpyVfsName);
  const int marked = MarkedFilesAfterHeavyWork(DbPtr(db));
  EXPECT_TRUE(marked & SQLITE_OPEN_MAIN_DB);
  EXPECT_TRUE(marked & SQLITE_OPEN_MAIN_JOURNAL);
  EXPECT_TRUE(marked & SQLITE_OPEN_SUBJOURNAL);
  EXPECT_TRUE(marked & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB));
  EXPECT_TRUE(marked & SQLITE_OPEN_TEMP_JOURNAL);
}

}  // namespace
