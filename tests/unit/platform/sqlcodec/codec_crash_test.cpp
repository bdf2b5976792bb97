// A process killed in the middle of a transaction on an encrypted database: the hot journal
// it leaves holds no clear text and rolls the database back, whoever opens it next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scoped_temp_dir.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace {

using namespace sqlite_test;

constexpr char kKey[] = "crash test key";
constexpr char kOldText[] = "ORIGINAL-ROW-TEXT";
constexpr char kNewText[] = "HALF-DONE-CHANGE";
constexpr int kRows = 4000;

void CreateDatabase(const std::string& path) {
  DbPtr db = OpenWithKey(path, kKey);
  ASSERT_EQ(Exec(db.get(), "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)"), SQLITE_OK);
  ASSERT_EQ(Exec(db.get(), std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < ") +
                               std::to_string(kRows) + ") INSERT INTO t SELECT i, '" +
                               kOldText + " ' || i FROM n"),
            SQLITE_OK);
}

// In a child process: starts rewriting every row with a page cache so small that changed
// pages reach the database file before the commit, says so through `ready`, and waits to be
// killed.
[[noreturn]] void RunHalfTransaction(const std::string& path, int ready) {
  DbPtr db = OpenWithKey(path, kKey);
  bool ok = Exec(db.get(), "PRAGMA cache_size=8") == SQLITE_OK &&
            Exec(db.get(), "BEGIN") == SQLITE_OK &&
            Exec(db.get(), std::string("UPDATE t SET b = '") + kNewText + " ' || a") == SQLITE_OK;
  const char state = ok ? 'y' : 'n';
  if (write(ready, &state, 1) != 1) _exit(1);
  for (;;) pause();
}

// Leaves `path` with the hot journal of a killed writer.
void KillWriterMidTransaction(const std::string& path) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    RunHalfTransaction(path, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  char state = 0;
  // Blocks until the child is mid-transaction; a child that dies closes the pipe.
  const ssize_t got = read(pipe_fds[0], &state, 1);
  close(pipe_fds[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(got, 1);
  ASSERT_EQ(state, 'y');
}

std::vector<Row> ExpectedRows() {
  std::vector<Row> rows;
  for (int i = 1; i <= kRows; ++i) rows.emplace_back(i, std::string(kOldText) + " " + std::to_string(i));
  return rows;
}

TEST(CodecCrashTest, AKilledTransactionRollsBackAndLeftNoClearText) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "crash.db";
  CreateDatabase(path);
  const std::string committed = ReadFile(path);
  KillWriterMidTransaction(path);

  const std::string journal = ReadFile(path + "-journal");
  const std::string database = ReadFile(path);
  ASSERT_FALSE(journal.empty()) << "the killed writer leaves a hot journal";
  // Changed pages reached the file before the kill, so what follows really rolls them back.
  ASSERT_FALSE(database == committed);
  for (const std::string* bytes : {&journal, &database}) {
    EXPECT_EQ(bytes->find(kOldText), std::string::npos);
    EXPECT_EQ(bytes->find(kNewText), std::string::npos);
  }

  DbPtr db = OpenWithKey(path, kKey);
  std::vector<Row> rows;
  ASSERT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
  EXPECT_EQ(rows, ExpectedRows());
  EXPECT_EQ(sqlite_test::QueryText(db.get(), "PRAGMA integrity_check"), "ok");
}

TEST(CodecCrashTest, OpeningAHotJournalWithAWrongKeyRestoresTheSameBytes) {
  // Rolling back needs no key: the journal's images are put back exactly as they were
  // stored, so a wrong key cannot damage the database either.
  ScopedTempDir right_dir;
  ScopedTempDir wrong_dir;
  const std::string right = right_dir.path() + "crash.db";
  CreateDatabase(right);
  KillWriterMidTransaction(right);
  const std::string wrong = wrong_dir.path() + "crash.db";
  sqlite_test::WriteFile(wrong, ReadFile(right));
  sqlite_test::WriteFile(wrong + "-journal", ReadFile(right + "-journal"));

  {
    DbPtr db = OpenWithKey(wrong, "not the key");
    std::vector<Row> rows;
    EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t", rows), SQLITE_NOTADB);
  }
  {
    DbPtr db = OpenWithKey(right, kKey);
    std::vector<Row> rows;
    EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows),
              SQLITE_DONE);
    EXPECT_EQ(rows, ExpectedRows());
  }
  EXPECT_TRUE(ReadFile(wrong) == ReadFile(right));

  DbPtr db = OpenWithKey(wrong, kKey);
  std::vector<Row> rows;
  EXPECT_EQ(sqlite_test::ReadRows(db.get(), "SELECT a, b FROM t ORDER BY a", rows), SQLITE_DONE);
  EXPECT_EQ(rows, ExpectedRows());
}

}  // namespace
