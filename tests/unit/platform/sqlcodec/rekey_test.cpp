// Rekey: encrypting a plain database, changing the key, and decrypting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sqlcodec/codec.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kRekeyMarker[] = "REKEY-MARKER";

// An empty key asks for decryption: the file goes back to plain SQLite.
int Rekey(sqlite3* db, const std::string& key) {
  return sqlcodec::Rekey(db, key.data(), static_cast<int>(key.size()));
}

// Opens a fresh connection each time, so the rows come from the file and not from the cache of the
// connection that changed it. Under a wrong key the result is empty and the reason is in `rc`;
// callers that pass no `rc` notice a failure by the missing rows.
std::vector<Row> Rows(const std::string& path, const std::string& key, int* rc = nullptr) {
  DbPtr db = OpenWithKey(path, key);
  std::vector<Row> rows;
  const int end = sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows);
  if (rc) *rc = end;
  return rows;
}

// Starts each test with a plain database of 2000 rows, and keeps the rows as read back before any
// rekey as the reference for later reads.
class RekeyTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "rekey.db";
    DbPtr db = OpenWithKey(path_, "");
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
    // Gives the rows 'REKEY-MARKER 1' to 'REKEY-MARKER 2000', about 33,000 bytes of text, so at
    // SQLite's default page size a rekey has many pages to rewrite.
    ASSERT_EQ(Exec(db.get(), std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                         "i + 1 FROM n WHERE i < 2000) INSERT INTO t SELECT i, '") +
                                 kRekeyMarker + " ' || i FROM n"),
              SQLITE_OK);
    expected_ = Rows(path_, "");
    ASSERT_EQ(expected_.size(), 2000u);
  }

  ScopedTempDir dir_;
  std::string path_;
  std::vector<Row> expected_;
};

// Each connection lives in a block of its own, so it is closed before the file is read raw or
// opened under another key.
TEST_F(RekeyTest, EncryptsChangesAndRemovesTheKey) {
  {
    DbPtr db = OpenWithKey(path_, "");
    ASSERT_EQ(Rekey(db.get(), "first"), SQLITE_OK);
    std::vector<Row> rows;
    EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
    EXPECT_EQ(rows, expected_) << "the connection goes on under the new key";
  }
  std::string raw = ReadFile(path_);
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(raw));
  // The marker is in every row, so finding it anywhere would mean that some page was left in
  // clear.
  EXPECT_EQ(raw.find(kRekeyMarker), std::string::npos);
  EXPECT_EQ(Rows(path_, "first"), expected_);
  int rc = 0;
  Rows(path_, "", &rc);
  // Opening does not fail, because SQLite reads the header only when the first statement needs it.
  // The error therefore shows up in the query.
  EXPECT_EQ(rc, SQLITE_NOTADB);

  {
    DbPtr db = OpenWithKey(path_, "first");
    ASSERT_EQ(Rekey(db.get(), "second"), SQLITE_OK);
  }
  EXPECT_EQ(Rows(path_, "second"), expected_);
  Rows(path_, "first", &rc);
  EXPECT_EQ(rc, SQLITE_NOTADB);

  {
    DbPtr db = OpenWithKey(path_, "second");
    ASSERT_EQ(Rekey(db.get(), ""), SQLITE_OK);
  }
  EXPECT_TRUE(sqlite_test::StartsWithSQLiteMagic(ReadFile(path_)));
  EXPECT_EQ(Rows(path_, ""), expected_);
}

TEST_F(RekeyTest, AWrongCurrentKeyFailsAndChangesNothing) {
  {
    DbPtr db = OpenWithKey(path_, "");
    ASSERT_EQ(Rekey(db.get(), "right"), SQLITE_OK);
  }
  const std::string before = ReadFile(path_);
  {
    DbPtr db = OpenWithKey(path_, "wrong");
    // OpenWithKey ignores what Key returns, so the wrong key has to be reported here, before any
    // page is written.
    EXPECT_EQ(Rekey(db.get(), "other"), SQLITE_NOTADB);
  }
  // Comparing the raw bytes also catches a page that was rewritten and still decrypts to the same
  // rows.
  EXPECT_TRUE(ReadFile(path_) == before);
  EXPECT_EQ(Rows(path_, "right"), expected_);
}

TEST(RekeyEmptyTest, AnEmptyDatabaseJustTakesTheKey) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "empty.db";
  {
    DbPtr db = OpenWithKey(path, "");
    // There are no pages to re-encrypt yet, so the key has to be kept for the pages that the next
    // statements create.
    ASSERT_EQ(Rekey(db.get(), "k"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
    ASSERT_EQ(Exec(db.get(), "INSERT INTO t VALUES (7, 'seven')"), SQLITE_OK);
  }
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(ReadFile(path)));
  EXPECT_EQ(Rows(path, "k"), (std::vector<Row>{{7, "seven"}}));
}

}  // namespace
