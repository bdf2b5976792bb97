/*
 * Tests the SQLite wrappers against real database files in a temporary folder. A connection opens
 * a file with an optional key, prepares statements through Query, and can carry a transaction
 * object that rolls back when it leaves its scope uncommitted. The checks often go past the
 * wrappers to the SQLite handle, to count open statements or read the autocommit flag, because a
 * leaked statement keeps a connection from closing. Failure paths get as much attention as
 * success: wrong keys, bad SQL, closed connections and busy commits.
 */
#include "db/sqlite_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/sqlite_auto_transaction.h"
#include "db/sqlite_statement.h"
#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace ndb {
namespace {

constexpr char kKey[] = "wrapper test key";

// Returns -1 on failure, so a query that could not run is not mistaken for an empty table.
int CountRows(SQLiteDB& db) {
  SQLiteStatement statement;
  if (db.Query(statement, "SELECT count(*) FROM t") != SQLITE_OK) return -1;
  if (statement.NextRow() != SQLITE_ROW) return -1;
  return sqlite3_column_int(statement, 0);
}

int OpenStatements(SQLiteDB& db) {
  int count = 0;
  // Walks SQLite's own list of the connection's prepared statements, where a null argument asks
  // for the first. This finds statements that a wrapper has lost track of.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++count;
  return count;
}

class SQLiteDBTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "test.db";
    ASSERT_TRUE(db_.Open(path_.c_str(), kKey));
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS t(a INTEGER PRIMARY KEY, b TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }

  // ASSERT_EQ returns from this helper only, so the calling test carries on after a failed insert,
  // though it is marked as failed.
  void Insert(int a) {
    const std::string sql = "INSERT INTO t VALUES (" + std::to_string(a) + ", 'row')";
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }

  // Members are destroyed in reverse order, so db_ closes its file before dir_ goes away.
  ScopedTempDir dir_;
  std::string path_;
  SQLiteDB db_;
};

TEST_F(SQLiteDBTest, ReopeningWithTheKeyReadsTheSameRowsAndTheFileIsEncrypted) {
  Insert(1);
  Insert(2);
  // Closing first makes sure that the file is complete before its raw bytes are examined.
  ASSERT_TRUE(db_.Close());
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(sqlite_test::ReadFile(path_)));
  ASSERT_TRUE(db_.Open(path_.c_str(), kKey));
  EXPECT_EQ(CountRows(db_), 2);

  // A wrong key is only noticed by the first statement that reads.
  SQLiteDB other;
  ASSERT_TRUE(other.Open(path_.c_str(), "not the key"));
  SQLiteStatement statement;
  EXPECT_EQ(other.Query(statement, "SELECT count(*) FROM t"), SQLITE_NOTADB);
}

TEST_F(SQLiteDBTest, AnEmptyKeyGivesAPlainFile) {
  const std::string plain = dir_.path() + "plain.db";
  SQLiteDB db;
  ASSERT_TRUE(db.Open(plain.c_str(), ""));
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE p(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(db.Close());
  // The plain SQLite header at the start of the file shows that no encryption was applied.
  EXPECT_TRUE(sqlite_test::StartsWithSQLiteMagic(sqlite_test::ReadFile(plain)));
}

TEST_F(SQLiteDBTest, QueryFinalisesThePreviousStatementAndRefusesWithoutAConnection) {
  SQLiteStatement statement;
  ASSERT_EQ(db_.Query(statement, "SELECT 1"), SQLITE_OK);
  ASSERT_EQ(db_.Query(statement, "SELECT 2"), SQLITE_OK);
  // The second Query reused the wrapper, so a count of 1 proves that the first statement was
  // finalised and not leaked.
  EXPECT_EQ(OpenStatements(db_), 1);
  ASSERT_EQ(statement.NextRow(), SQLITE_ROW);
  EXPECT_EQ(statement.GetTextField(0), "2");

  EXPECT_EQ(db_.Query(statement, nullptr), SQLITE_MISUSE);
  EXPECT_FALSE(statement.IsValid());
  EXPECT_TRUE(statement.IsDone());
  EXPECT_EQ(OpenStatements(db_), 0);
  EXPECT_EQ(db_.Query(statement, "SELECT FROM nowhere"), SQLITE_ERROR);
  EXPECT_FALSE(statement.IsValid());
  EXPECT_TRUE(statement.IsDone());
  EXPECT_EQ(statement.NextRow(), SQLITE_MISUSE);
  ASSERT_EQ(db_.Query(statement, "SELECT 3"), SQLITE_OK);
  EXPECT_FALSE(statement.IsDone());

  SQLiteDB closed;
  ASSERT_EQ(db_.Query(statement, "SELECT 1"), SQLITE_OK);
  EXPECT_EQ(closed.Query(statement, "SELECT 1"), SQLITE_MISUSE);
  EXPECT_FALSE(statement.IsValid()) << "the old handle is still finalised";
  EXPECT_EQ(OpenStatements(db_), 0);
}

TEST_F(SQLiteDBTest, AStatementWhoseLastStepFailedIsFreedOnce) {
  Insert(1);
  SQLiteStatement statement;
  // Preparing succeeds although row 1 exists, since the primary key is checked only when the
  // statement is stepped.
  ASSERT_EQ(db_.Query(statement, "INSERT INTO t VALUES (1, 'duplicate')"), SQLITE_OK);
  EXPECT_EQ(statement.NextRow(), SQLITE_CONSTRAINT);
  // finalize reports the step's error but frees the statement all the same.
  EXPECT_EQ(statement.Finalize(), SQLITE_CONSTRAINT);
  EXPECT_FALSE(statement.IsValid());
  EXPECT_TRUE(statement.IsDone());
  // With the handle already gone, a second call does nothing and reports success instead of
  // repeating the old error.
  EXPECT_EQ(statement.Finalize(), SQLITE_OK);
}

TEST_F(SQLiteDBTest, StatementStepsBindsResetsAndReadsNullAsEmpty) {
  SQLiteStatement insert;
  ASSERT_EQ(db_.Query(insert, "INSERT INTO t VALUES (?, ?)"), SQLITE_OK);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(insert.BindText(1, std::to_string(i)), SQLITE_OK);
    // Bound text is not parsed as SQL, so the apostrophe needs no doubling.
    ASSERT_EQ(insert.BindText(2, i == 1 ? "it's" : "two"), SQLITE_OK);
    EXPECT_EQ(insert.NextRow(), SQLITE_DONE);
    EXPECT_TRUE(insert.IsDone());
    // SQLite refuses to bind to a statement that has been stepped and not reset, so without this
    // the second pass would fail.
    ASSERT_EQ(insert.Reset(), SQLITE_OK);
    EXPECT_FALSE(insert.IsDone());
  }
  ASSERT_EQ(sqlite3_exec(db_, "INSERT INTO t VALUES (3, NULL)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  SQLiteStatement select;
  ASSERT_EQ(db_.Query(select, "SELECT b FROM t ORDER BY a"), SQLITE_OK);
  std::vector<std::string> texts;
  while (select.NextRow() == SQLITE_ROW) texts.push_back(select.GetTextField(0));
  EXPECT_EQ(texts, (std::vector<std::string>{"it's", "two", ""}));
  EXPECT_TRUE(select.IsDone());
}

TEST_F(SQLiteDBTest, OpenKeepsAConnectionItCannotClose) {
  Insert(1);
  SQLiteStatement alive;
  // An unfinalised statement stops SQLite from closing the connection, so Open must fail and leave
  // the current one in place.
  ASSERT_EQ(db_.Query(alive, "SELECT a FROM t"), SQLITE_OK);
  sqlite3* const before = db_;
  EXPECT_FALSE(db_.Open((dir_.path() + "other.db").c_str(), kKey));
  EXPECT_EQ(static_cast<sqlite3*>(db_), before);
  // The old connection is dealt with before the new path is touched, so the refused Open creates
  // no file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "other.db"));
  EXPECT_EQ(alive.NextRow(), SQLITE_ROW);  // the interrupt spared a statement not yet run
  alive.Finalize();
  EXPECT_TRUE(db_.Open((dir_.path() + "other.db").c_str(), kKey));
}

TEST_F(SQLiteDBTest, OpenFailsCleanly) {
  SQLiteDB db;
  EXPECT_FALSE(db.Open(nullptr, kKey));
  EXPECT_FALSE(db.Open((dir_.path() + "missing/folder/x.db").c_str(), kKey));
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteDBTest, ATransactionLeftWithoutCommitRollsBack) {
  {
    SQLiteAutoTransaction transaction(&db_);
    ASSERT_TRUE(transaction.IsOpen());
    Insert(1);
  }
  // Row 1 was visible only inside the transaction, and the end of the scope removed it.
  EXPECT_EQ(CountRows(db_), 0);
  EXPECT_TRUE(sqlite3_get_autocommit(db_));
  {
    SQLiteAutoTransaction transaction(&db_);
    Insert(2);
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.IsOpen());
    // Once the transaction has ended, another Commit reports failure instead of sending END again.
    EXPECT_FALSE(transaction.Commit());
  }
  {
    SQLiteAutoTransaction transaction(&db_);
    Insert(3);
    EXPECT_TRUE(transaction.Rollback());
    EXPECT_FALSE(transaction.IsOpen());
  }
  // Only row 2 was committed; rows 1 and 3 were rolled back, by the destructor and by the explicit
  // call.
  EXPECT_EQ(CountRows(db_), 1);
}

TEST_F(SQLiteDBTest, ANestedTransactionLeavesTheOuterOneAlone) {
  SQLiteAutoTransaction outer(&db_);
  Insert(1);
  {
    SQLiteAutoTransaction inner(&db_);  // "BEGIN" fails inside a transaction
    EXPECT_FALSE(inner.IsOpen());
    EXPECT_FALSE(inner.Commit());
  }
  // Autocommit is off while a transaction is active, so this shows that the failed inner object
  // did not end the outer one when it was destroyed.
  EXPECT_FALSE(sqlite3_get_autocommit(db_));
  EXPECT_TRUE(outer.Commit());
  EXPECT_EQ(CountRows(db_), 1);

  SQLiteAutoTransaction none(nullptr);
  EXPECT_FALSE(none.IsOpen());
  SQLiteDB closed;
  SQLiteAutoTransaction on_closed(&closed);
  EXPECT_FALSE(on_closed.IsOpen());
}

TEST_F(SQLiteDBTest, ACommitThatFailsKeepsTheTransactionToRollBack) {
  // A reader holding its statement open makes END fail with SQLITE_BUSY.
  Insert(1);
  SQLiteDB reader;
  ASSERT_TRUE(reader.Open(path_.c_str(), kKey));
  SQLiteStatement reading;
  ASSERT_EQ(reader.Query(reading, "SELECT a FROM t"), SQLITE_OK);
  // The first step takes the shared lock, which is held until the statement is finished or reset.
  // Preparing alone would not block the writer.
  ASSERT_EQ(reading.NextRow(), SQLITE_ROW);
  {
    SQLiteAutoTransaction transaction(&db_);
    Insert(2);
    EXPECT_FALSE(transaction.Commit());
    EXPECT_TRUE(transaction.IsOpen());
  }
  // The failed commit left the transaction open, so the destructor still had to roll it back;
  // autocommit is on again only because it did.
  EXPECT_TRUE(sqlite3_get_autocommit(db_));
  reading.Finalize();
  // Row 2 went with the rollback, which leaves the row inserted before the transaction.
  EXPECT_EQ(CountRows(db_), 1);
}

}  // namespace
}  // namespace ndb
