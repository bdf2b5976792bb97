// nim_comp::UserDB: the schema's exact statements, the force-push table's writes in one
// transaction (a failing row rolls back the call; a crash half-way keeps the old rows), and a
// file it cannot read (another key, damaged) logged and left as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "db/sqlite_db.h"
#include "file_util.h"
#include "im/user_db.h"
#include "log_capture.h"
#include "scoped_temp_dir.h"

namespace {

using nim_comp::UserDB;
using talvo_test::LogCapture;

constexpr char kKey[] = "0cc175b9c0f1b6a831c399e269772661";

// A second connection with the same key, for what the test arranges or reads behind UserDB.
class Peek {
 public:
  Peek(const std::string& path, const std::string& key) { ok_ = db_.Open(path.c_str(), key); }
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::vector<std::string> Column(const char* sql) {
    std::vector<std::string> values;
    ndb::SQLiteStatement statement;
    if (db_.Query(statement, sql) != SQLITE_OK) return {"<failed>"};
    while (statement.NextRow() == SQLITE_ROW) values.push_back(statement.GetTextField(0));
    return values;
  }
  UserDB::RowMap Rows() {
    UserDB::RowMap rows;
    ndb::SQLiteStatement statement;
    db_.Query(statement, "SELECT session_id, data FROM force_push_data");
    while (statement.NextRow() == SQLITE_ROW) rows[statement.GetTextField(0)] = statement.GetTextField(1);
    return rows;
  }

 private:
  ndb::SQLiteDB db_;
  bool ok_ = false;
};

class UserDbTest : public testing::Test {
 protected:
  std::string Path() const { return dir_.path() + "msg_extend.db"; }
  ScopedTempDir dir_;
};

TEST_F(UserDbTest, AFreshFileGetsTheFourTablesWithTheirExactStatements) {
  UserDB db(Path(), kKey);
  EXPECT_TRUE(db.IsLoaded());
  Peek peek(Path(), kKey);
  const std::vector<std::string> expected = {
      "CREATE TABLE msg_local_file(msg_id TEXT PRIMARY KEY, path TEXT, extend TEXT)",
      "CREATE TABLE custom_msglog(serial INTEGER PRIMARY KEY, to_account TEXT, from_account TEXT, "
      "msg_type INTEGER, msg_time INTEGER, msg_id INTEGER, save_flag INTEGER, msg_body TEXT, "
      "msg_attach TEXT, apns_text TEXT, msg_status INTEGER, msg_param TEXT)",
      "CREATE TABLE force_push_data(session_id TEXT PRIMARY KEY, data TEXT)",
      "CREATE TABLE user_timetag(type TEXT PRIMARY KEY, timetag INTEGER, longex INTERGER, textex TEXT)",
  };
  EXPECT_EQ(peek.Column("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), expected);
  // Encrypted: the file does not start with SQLite's plain header.
  EXPECT_NE(talvo_test::ReadFile(Path()).rfind("SQLite format 3", 0), 0u);
}

TEST_F(UserDbTest, InsertsQueriesReplacesAndClears) {
  UserDB db(Path(), kKey);
  EXPECT_TRUE(db.InsertForcePushData({}));  // an empty transaction changes nothing
  EXPECT_TRUE(db.InsertForcePushData({{"a", "[1]"}, {"b", "[2]"}}));
  EXPECT_TRUE(db.InsertForcePushData({{"b", "[3]"}}));  // same session: replaced
  UserDB::RowMap rows = {{"a", "old"}, {"z", "kept"}};
  db.QueryAllForcePushData(rows);
  EXPECT_EQ(rows, (UserDB::RowMap{{"a", "[1]"}, {"b", "[3]"}, {"z", "kept"}}));

  EXPECT_TRUE(db.ReplaceForcePushData({{"c", "[4]"}}));
  EXPECT_EQ(Peek(Path(), kKey).Rows(), (UserDB::RowMap{{"c", "[4]"}}));
  EXPECT_TRUE(db.ClearForcePushData());
  EXPECT_TRUE(Peek(Path(), kKey).Rows().empty());
}

TEST_F(UserDbTest, AFailingRowRollsBackTheCallStopsTheLoopAndLogsOnce) {
  LogCapture log(dir_.path() + "log.txt");
  UserDB db(Path(), kKey);
  ASSERT_TRUE(db.InsertForcePushData({{"old", "[0]"}}));
  {
    Peek peek(Path(), kKey);
    ASSERT_TRUE(peek.Exec("CREATE TRIGGER refuse BEFORE INSERT ON force_push_data "
                          "WHEN NEW.session_id IN ('b', 'c') BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }
  EXPECT_FALSE(db.InsertForcePushData({{"a", "[1]"}, {"b", "[2]"}, {"c", "[3]"}}));
  EXPECT_EQ(Peek(Path(), kKey).Rows(), (UserDB::RowMap{{"old", "[0]"}}));
  EXPECT_EQ(log.Count("error: InsertForcePushData for session_id: "), 1) << log.Text();
  EXPECT_EQ(log.Count("error: InsertForcePushData for session_id: b, reason: 19"), 1) << log.Text();

  // Replacing with a failing row keeps every old row: the clear is part of the transaction.
  EXPECT_FALSE(db.ReplaceForcePushData({{"a", "[1]"}, {"b", "[2]"}}));
  EXPECT_EQ(Peek(Path(), kKey).Rows(), (UserDB::RowMap{{"old", "[0]"}}));
}

// A process that dies while replacing the rows (after the clear and a first insert) leaves the
// old rows in the file.
TEST_F(UserDbTest, AProcessDyingHalfWayThroughAReplaceKeepsTheOldRows) {
  {
    UserDB db(Path(), kKey);
    ASSERT_TRUE(db.InsertForcePushData({{"s1", "[1]"}, {"s2", "[2]"}}));
    Peek peek(Path(), kKey);
    ASSERT_TRUE(peek.Exec("CREATE TRIGGER die BEFORE INSERT ON force_push_data "
                          "WHEN NEW.session_id = 'b' BEGIN SELECT die_now(); END"));
  }
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Every connection the child opens knows die_now(), which ends the process on the spot.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3* db, char**, const void*) {
      return sqlite3_create_function(db, "die_now", 0, SQLITE_UTF8, nullptr,
                                     [](sqlite3_context*, int, sqlite3_value**) { _exit(3); },
                                     nullptr, nullptr);
    }));
    UserDB db(Path(), kKey);
    db.ReplaceForcePushData({{"a", "[9]"}, {"b", "[9]"}});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3) << "the child died inside the insert";
  UserDB db(Path(), kKey);
  UserDB::RowMap rows;
  db.QueryAllForcePushData(rows);
  EXPECT_EQ(rows, (UserDB::RowMap{{"s1", "[1]"}, {"s2", "[2]"}}));
}

TEST_F(UserDbTest, AFileItCannotReadIsLoggedAndLeftAsItIs) {
  LogCapture log(dir_.path() + "log.txt");
  {
    UserDB db(Path(), kKey);
    ASSERT_TRUE(db.InsertForcePushData({{"a", "[1]"}}));
  }
  const std::string before = talvo_test::ReadFile(Path());
  struct Case {
    const char* name;
    std::string bytes;
    std::string key;
  } cases[] = {
      {"another key", before, "ffffffffffffffffffffffffffffffff"},
      {"damaged", std::string(4096, '\x5a') + before.substr(4096), kKey},
      {"not a database", "plain text, not SQLite", kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    talvo_test::WriteFile(Path(), c.bytes);
    UserDB db(Path(), c.key);
    EXPECT_FALSE(db.IsLoaded());
    UserDB::RowMap rows;
    db.QueryAllForcePushData(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(db.ReplaceForcePushData({{"x", "[]"}}));
    EXPECT_FALSE(db.InsertForcePushData({{"x", "[]"}}));
    EXPECT_FALSE(db.ClearForcePushData());
    EXPECT_EQ(talvo_test::ReadFile(Path()), c.bytes) << "kept byte for byte";
  }
  EXPECT_GE(log.Count("unreadable, kept as it is"), 3) << log.Text();
}

TEST_F(UserDbTest, WithoutAKeyNothingIsMade) {
  UserDB db(Path(), "");
  EXPECT_FALSE(db.IsLoaded());
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_FALSE(db.InsertForcePushData({{"a", "[1]"}}));
}

}  // namespace
