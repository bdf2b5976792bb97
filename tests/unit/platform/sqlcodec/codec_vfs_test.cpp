// Encrypted databases through SQLite: the vector files, wrong keys, files the codec writes,
// temporary files and the refusal of WAL.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "platform/sqlcodec/codec.h"
#include "platform/sqlcodec/page_cipher.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kPlainTextMarker[] = "PLAINTEXT-MARKER";

// Reads the expected rows from a JSON array of objects with the fields a and b. A JSON null
// becomes nullopt, which keeps SQL NULL apart from an empty string when rows are compared.
std::vector<Row> ExpectedVectorRows() {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::istringstream in(ReadFile(sqlite_test::VectorsDir() + "expected-t.json"));
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  std::vector<Row> rows;
  for (const Json::Value& row : root) {
    rows.emplace_back(row["a"].asInt64(), row["b"].isNull()
                                              ? std::nullopt
                                              : std::optional<std::string>(row["b"].asString()));
  }
  return rows;
}

bool Contains(const std::string& bytes, const std::string& text) {
  return bytes.find(text) != std::string::npos;
}

TEST(CodecVfsTest, BothStoredFormsOpenWithTheKeyAndGiveTheExpectedRows) {
  const std::vector<Row> expected = ExpectedVectorRows();
  // Guards the comparison below: a file that failed to parse would otherwise give an empty list to
  // compare with.
  ASSERT_EQ(expected.size(), 200u);
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    const std::string path = sqlite_test::CopyVector(name, dir.path());
    const std::string before = ReadFile(path);
    {
      // The connection lives in its own block, so it is closed before the file is read again and
      // compared. The other tests that look at the raw file do the same.
      DbPtr db = OpenWithKey(path, sqlite_test::kVectorKey);
      std::vector<Row> rows;
      EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows),
                SQLITE_DONE);
      EXPECT_EQ(rows, expected);
      EXPECT_EQ(sqlite_test::QueryText(db.get(), "PRAGMA integrity_check"), "ok");
    }
    EXPECT_TRUE(ReadFile(path) == before) << "reading changed the file";
  }
}

TEST(CodecVfsTest, WritingIntoEitherStoredFormKeepsEveryRowAndStoresPage1Whole) {
  std::vector<Row> expected = ExpectedVectorRows();
  expected.emplace_back(1000, "新的一行 added");
  const sqlcodec::DatabaseKey key = sqlcodec::DeriveDatabaseKey(sqlite_test::kVectorKey);
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    const std::string path = sqlite_test::CopyVector(name, dir.path());
    {
      DbPtr db = OpenWithKey(path, sqlite_test::kVectorKey);
      // One insert is enough to rewrite page 1, because a commit in rollback-journal mode updates
      // the change counter in the database header.
      ASSERT_EQ(Exec(db.get(), "INSERT INTO t VALUES (1000, '新的一行 added')"), SQLITE_OK);
    }
    std::string page1 = ReadFile(path).substr(0, 4096);
    ASSERT_EQ(page1.size(), 4096u);
    sqlcodec::PageCipher cipher;
    auto* bytes = reinterpret_cast<uint8_t*>(page1.data());
    // Decrypts in place, with 1 as the page number. The plain SQLite magic can only appear at the
    // start if the stored page was encrypted from its very first byte, whichever form the file had
    // before.
    ASSERT_TRUE(cipher.DecryptPage(key, 1, bytes, bytes, page1.size()));
    EXPECT_TRUE(sqlite_test::StartsWithSQLiteMagic(page1)) << "page 1 is written whole";

    DbPtr db = OpenWithKey(path, sqlite_test::kVectorKey);
    std::vector<Row> rows;
    EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows),
              SQLITE_DONE);
    EXPECT_EQ(rows, expected);
  }
}

// The near misses change the last character, drop it, change the case of the first letter or add a
// trailing space, so a key that is trimmed, folded or cut before use would show up here. A wrong
// key surfaces as SQLITE_NOTADB from the statements that touch the file.
TEST(CodecVfsTest, WrongNearMissAndMissingKeysFailCleanlyAndLeaveTheFileUnchanged) {
  const char* keys[] = {"talvo-test-key-2", "talvo-test-key-", "Talvo-test-key-1",
                        "talvo-test-key-1 ", ""};
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(name) + " key '" + key + "'");
      ScopedTempDir dir;
      const std::string path = sqlite_test::CopyVector(name, dir.path());
      const std::string before = ReadFile(path);
      {
        DbPtr db = OpenWithKey(path, key);
        std::vector<Row> rows;
        EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t", rows), SQLITE_NOTADB);
        EXPECT_EQ(Exec(db.get(), "INSERT INTO t VALUES (1000, 'x')"), SQLITE_NOTADB);
        // IF NOT EXISTS still has to read the schema, so it fails like the others instead of
        // creating a table in a file it cannot read.
        EXPECT_EQ(Exec(db.get(), "CREATE TABLE IF NOT EXISTS u(x)"), SQLITE_NOTADB);
      }
      EXPECT_TRUE(ReadFile(path) == before);
      // A journal left here would mean that one of the failed writes had begun to change pages.
      EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
  }
}

TEST(CodecVfsTest, CutOrDamagedFilesGiveAnErrorAndStayAsTheyWere) {
  const std::string whole = ReadFile(sqlite_test::VectorsDir() + sqlite_test::kOriginalFormDb);
  // Eight pages of 4096 bytes. The cuts below depend on this: 4 * 4096 + 1000 = 17384 ends inside
  // page 5, and 2 * 4096 keeps exactly pages 1 and 2.
  ASSERT_EQ(whole.size(), 32768u);
  std::string damaged_page = whole;
  // Changes 40 stored bytes of page 4, from offset 12388 to 12427. XOR with a nonzero value alters
  // each of them, whatever it held.
  for (size_t i = 3 * 4096 + 100; i < 3 * 4096 + 140; ++i) damaged_page[i] ^= 0x21;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside the header", whole.substr(0, 20)},
      {"cut inside page 1", whole.substr(0, 3000)},
      {"cut inside a later page", whole.substr(0, 4 * 4096 + 1000)},
      {"cut at a page boundary", whole.substr(0, 2 * 4096)},
      {"a damaged page", damaged_page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    const std::string path = dir.path() + "damaged.db";
    sqlite_test::WriteFile(path, c.bytes);
    {
      DbPtr db = OpenWithKey(path, sqlite_test::kVectorKey);
      std::vector<Row> rows;
      const int rc = sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows);
      const std::string check = sqlite_test::QueryText(db.get(), "PRAGMA integrity_check");
      // Either query may be the one that notices. Damage that lets the SELECT run to its end must
      // still make the integrity check report something other than "ok".
      EXPECT_TRUE(rc != SQLITE_DONE || check != "ok") << rc << " " << check;
    }
    EXPECT_TRUE(ReadFile(path) == c.bytes);
  }
}

TEST(CodecVfsTest, AnEncryptedHeaderThatLooksLikeALargerPageSizeStillOpens) {
  // SQLite reads the header before the key is set. Encrypted header bytes 16..17 that happen
  // to name a page size larger than the file make it read "page 1" past the end of the file.
  std::string file = ReadFile(sqlite_test::VectorsDir() + sqlite_test::kPlainDb);
  ASSERT_EQ(file.size(), 32768u);
  const sqlcodec::DatabaseKey key = sqlcodec::DeriveDatabaseKey(sqlite_test::kVectorKey);
  sqlcodec::PageCipher cipher;
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  // Find a change counter (header bytes 24..27) under which the encrypted bytes 16..17 read
  // 00 01, that is 65536.
  bool found = false;
  // Two given bytes come out right about once in 65536 tries, so 2^22 (4194304) counters should
  // hold about 64 matches. The loop stops before the next counter is written, so the plain page
  // keeps the one that matched.
  for (uint32_t counter = 0; counter < (1u << 22) && !found; ++counter) {
    // The counter is stored big-endian: 258 becomes 00 00 01 02.
    for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<uint8_t>(counter >> (24 - 8 * i));
    uint8_t start[32];
    // Encrypts only the first 32 bytes, which cover both the counter and the bytes under test, to
    // keep each try cheap. The search rests on a whole page encrypting to the same first bytes.
    ASSERT_TRUE(cipher.EncryptPage(key, 1, bytes, start, sizeof(start)));
    // The size field has 16 bits and cannot hold 65536, so SQLite's format writes that size as the
    // value 1.
    found = start[16] == 0x00 && start[17] == 0x01;
  }
  ASSERT_TRUE(found);
  for (size_t offset = 0; offset < file.size(); offset += 4096) {
    // Encrypts each page in place under its own number, counted from 1: offset 8192 is page 3.
    // Page 1 goes in whole, with the counter found above.
    ASSERT_TRUE(cipher.EncryptPage(key, static_cast<uint32_t>(offset / 4096 + 1),
                                   bytes + offset, bytes + offset, 4096));
  }
  ScopedTempDir dir;
  sqlite_test::WriteFile(dir.path() + "odd.db", file);
  DbPtr db = OpenWithKey(dir.path() + "odd.db", sqlite_test::kVectorKey);
  std::vector<Row> rows;
  EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
  // The changed counter is harmless to the content. When it differs from the header's
  // version-valid-for number, SQLite takes the page count from the file size instead of the
  // header.
  EXPECT_EQ(rows, ExpectedVectorRows());
}

// The parameter is the page size in bytes.
class CodecWriteTest : public testing::TestWithParam<int> {};

TEST_P(CodecWriteTest, ADatabaseTheCodecWritesReopensWithAllItsRows) {
  const int page_size = GetParam();
  const std::string key = "another key, 语音";
  ScopedTempDir dir;
  const std::string path = dir.path() + "written.db";
  constexpr int kRows = 3000;
  {
    DbPtr db = OpenWithKey(path, key);
    ASSERT_EQ(Exec(db.get(), "PRAGMA page_size=" + std::to_string(page_size)), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "BEGIN"), SQLITE_OK);
    for (int i = 1; i <= kRows; ++i) {
      ASSERT_EQ(Exec(db.get(), "INSERT INTO t VALUES (" + std::to_string(i) + ", '" + kPlainTextMarker +
                                   " " + std::to_string(i) + "')"),
                SQLITE_OK);
    }
    ASSERT_EQ(Exec(db.get(), "COMMIT"), SQLITE_OK);
    // A second transaction rewrites pages, so their old images go through the journal.
    ASSERT_EQ(Exec(db.get(), "UPDATE t SET b = b || ' again' WHERE a % 3 = 0"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "DELETE FROM t WHERE a % 7 = 0"), SQLITE_OK);
  }
  // Not const, because the pages are decrypted inside this buffer further down. The checks on the
  // encrypted bytes therefore have to come first.
  std::string raw = ReadFile(path);
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(raw)) << "page 1 is encrypted whole";
  EXPECT_FALSE(Contains(raw, kPlainTextMarker));
  EXPECT_EQ(raw.size() % page_size, 0u);
  sqlcodec::PageCipher cipher;
  // The page size has to be recoverable from the key and the stored bytes alone, since the header
  // is unreadable until it is decrypted.
  EXPECT_EQ(cipher.DetectPageSize(sqlcodec::DeriveDatabaseKey(key),
                                  reinterpret_cast<const uint8_t*>(raw.data())),
            static_cast<uint32_t>(page_size));

  DbPtr db = OpenWithKey(path, key);
  std::vector<Row> rows;
  ASSERT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
  std::vector<Row> expected;
  // Repeats the UPDATE and the DELETE in plain code: row 9 gains " again", row 10 stays as
  // inserted, and row 21, divisible by both 3 and 7, is gone.
  for (int i = 1; i <= kRows; ++i) {
    if (i % 7 == 0) continue;
    std::string b = std::string(kPlainTextMarker) + " " + std::to_string(i);
    if (i % 3 == 0) b += " again";
    expected.emplace_back(i, b);
  }
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(sqlite_test::QueryText(db.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(sqlite_test::QueryText(db.get(), "PRAGMA page_size"), std::to_string(page_size));

  // The same file decrypted page by page is an ordinary SQLite file with those rows.
  const sqlcodec::DatabaseKey database_key = sqlcodec::DeriveDatabaseKey(key);
  for (size_t offset = 0; offset < raw.size(); offset += page_size) {
    auto* page = reinterpret_cast<uint8_t*>(raw.data()) + offset;
    ASSERT_TRUE(cipher.DecryptPage(database_key, static_cast<uint32_t>(offset / page_size + 1),
                                   page, page, page_size));
  }
  const std::string plain_path = dir.path() + "decrypted.db";
  sqlite_test::WriteFile(plain_path, raw);
  // Opened without a key, so SQLite reads the decrypted bytes as they are. This shows that
  // decryption leaves a complete, standard database, not just one the codec can read back.
  DbPtr plain = OpenWithKey(plain_path, "");
  std::vector<Row> plain_rows;
  ASSERT_EQ(sqlite_test::ReadRows(plain.get(), "SELECT a, b FROM t ORDER BY a", plain_rows),
            SQLITE_DONE);
  EXPECT_EQ(plain_rows, expected);
}

// 512 and 65536 are the smallest and largest page sizes SQLite allows.
INSTANTIATE_TEST_SUITE_P(PageSizes, CodecWriteTest, testing::Values(512, 1024, 4096, 65536));

// The counterpart of CodecWriteTest: the marker is found in the raw bytes of an unencrypted file,
// so its absence from an encrypted one means something.
TEST(CodecVfsTest, AnEmptyKeyGivesAnOrdinaryFile) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "plain.db";
  {
    DbPtr db = OpenWithKey(path, "");
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), std::string("INSERT INTO t VALUES (1, '") + kPlainTextMarker + "')"),
              SQLITE_OK);
  }
  const std::string raw = ReadFile(path);
  EXPECT_TRUE(sqlite_test::StartsWithSQLiteMagic(raw));
  EXPECT_TRUE(Contains(raw, kPlainTextMarker));
}

TEST(CodecVfsTest, TemporaryFilesRoundTrip) {
  ScopedTempDir dir;
  DbPtr db = OpenWithKey(dir.path() + "temp.db", "k");
  ASSERT_EQ(Exec(db.get(), "PRAGMA temp_store=FILE"), SQLITE_OK);
  ASSERT_EQ(Exec(db.get(), "PRAGMA cache_size=10"), SQLITE_OK);
  ASSERT_EQ(Exec(db.get(), "CREATE TEMP TABLE big(a INTEGER, b TEXT)"), SQLITE_OK);
  // Each text is 80 random hex digits followed by the row number, about 1.7 MB in all, far more
  // than a cache of ten pages holds. The number at the end later ties the text to its row.
  ASSERT_EQ(Exec(db.get(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 20000) INSERT INTO big SELECT i, hex(randomblob(40)) || i "
                           "FROM n"),
            SQLITE_OK);
  // Sorting on an unindexed expression spills through temporary files.
  std::vector<Row> rows;
  ASSERT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM big ORDER BY -a", rows),
            SQLITE_DONE);
  ASSERT_EQ(rows.size(), 20000u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Ordering by -a gives the largest first: index 0 holds 20000 and index 19999 holds 1. A
    // temporary page read back wrongly would break the order or part a number from its text.
    const int64_t a = 20000 - static_cast<int64_t>(i);
    ASSERT_EQ(rows[i].first, a);
    ASSERT_TRUE(rows[i].second && rows[i].second->ends_with(std::to_string(a)));
  }
}

TEST(CodecVfsTest, AKeyedDatabaseStaysOutOfWalMode) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "wal.db";
  {
    DbPtr db = OpenWithKey(path, "k");
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "INSERT INTO t VALUES (1, 'one')"), SQLITE_OK);
    EXPECT_EQ(sqlite_test::QueryText(db.get(), "PRAGMA journal_mode=WAL"), "delete");
    // Exclusive locking needs no shared memory, so SQLite tries; the switch fails.
    ASSERT_EQ(Exec(db.get(), "PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
    EXPECT_NE(Exec(db.get(), "PRAGMA journal_mode=WAL"), SQLITE_OK);
    // The failed switch must leave the connection usable in its old mode; the reopening below
    // finds this row.
    EXPECT_EQ(Exec(db.get(), "INSERT INTO t VALUES (2, 'two')"), SQLITE_OK);
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  // A new connection starts without the exclusive locking set above and must find both rows in the
  // database file itself.
  DbPtr db = OpenWithKey(path, "k");
  std::vector<Row> rows;
  EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t", rows), SQLITE_DONE);
  EXPECT_EQ(rows, (std::vector<Row>{{1, "one"}, {2, "two"}}));
}

// A null connection is misuse. A connection to an in-memory database has no codec file to take the
// key, so the call must fail and not let the caller believe the data is encrypted.
TEST(CodecVfsTest, KeyNeedsAConnectionOfTheCodec) {
  EXPECT_EQ(sqlcodec::Key(nullptr, "k", 1), SQLITE_MISUSE);
  sqlite3* memory = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
  EXPECT_NE(sqlcodec::Key(memory, "k", 1), SQLITE_OK);
  sqlite3_close(memory);
}

}  // namespace
