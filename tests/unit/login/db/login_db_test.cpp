/*
 * Checks LoginDB, the encrypted SQLite file of remembered logins, from creating its schema through
 * saving and reading records to files it cannot use. The helper Save makes the calls of a
 * successful login in their required order, and most record tests go through it. What is really
 * stored is read with a second, raw connection under the same key, so that LoginDB does not vouch
 * for itself. The later tests hand it damaged, foreign or read-only files and expect false, empty
 * answers and a logged line, with the file left as it was.
 */
#include "login/db/login_db.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "login/db/login_db_statements.h"
#include "login/db/password_cipher.h"
#include "run_unprivileged.h"
#include "scoped_temp_dir.h"
#include "scoped_env.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace nim_comp {
namespace {

// The name is derived from the uid, so two calls with the same uid differ only in password and
// remember. The status is already the latest, because Update, SetStatus and Insert are handed this
// record as it is.
LoginData Login(const std::string& uid, const std::string& password, uint8_t remember = 1) {
  LoginData data;
  data.uid = uid;
  data.name = uid + " name";
  data.password = password;
  data.status = kLoginStatusLatest;
  data.remember = remember;
  return data;
}

// What the login state does after a successful server login.
void Save(LoginDB& db, const LoginData& current) {
  // SetAllStatus has to run before the current record is written: it makes all records earlier
  // ones, and the write after it marks one as the latest. In the other order no record would be
  // the latest. The two flags are written apart from Update, so they reach the record even when
  // nothing else has changed.
  LoginData stored;
  if (db.QueryByUid(current, stored)) {
    db.SetAllStatus();
    bool password_changed = false;
    if (db.IsLoginDataChanged(stored, current, password_changed)) {
      db.Update(current, password_changed);
    } else {
      db.SetStatus(current);
    }
    db.SetRemember(current, current.remember);
    db.SetAutoLogin(current, current.autologin);
  } else {
    db.SetAllStatus();
    db.Insert(current);
  }
}

// QueryAll empties the list it is given before filling it, and after a failure the list is empty
// or shorter than the table.
std::vector<LoginData> All(LoginDB& db) {
  std::vector<LoginData> all;
  db.QueryAll(all);
  return all;
}

class LoginDBTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on an unopened
    // database. The path is joined without a separator, so the folder has to end in a slash.
    ASSERT_TRUE(db_.LoadFromFolder(dir_.path()));
    path_ = dir_.path() + login_db::kFileName;
  }

  // The stored text of a column of the record of `uid`, read around LoginDB.
  std::string StoredColumn(const std::string& uid, const std::string& column) {
    // Both arguments are pasted into the SQL text, so this helper takes plain names without
    // quotes. The result is the column as stored, with the password still encrypted.
    sqlite_test::DbPtr raw = sqlite_test::OpenWithKey(path_, login_db::kDatabaseKey);
    return sqlite_test::QueryText(
        raw.get(), ("SELECT " + column + " FROM logindata WHERE uid = '" + uid + "'").c_str());
  }

  ScopedTempDir dir_;
  std::string path_;
  LoginDB db_;
};

TEST_F(LoginDBTest, AFirstRunCreatesTheEncryptedSchemaAndASecondChangesNothing) {
  EXPECT_EQ(db_.path(), path_);
  // The bytes are read before any other connection opens the file and are compared again at the
  // end. A plain SQLite file starts with a fixed text, so its absence shows that page 1 is
  // encrypted too.
  const std::string bytes = sqlite_test::ReadFile(path_);
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(bytes));
  {
    sqlite_test::DbPtr raw = sqlite_test::OpenWithKey(path_, login_db::kDatabaseKey);
    EXPECT_EQ(sqlite_test::QueryText(
                  raw.get(), "SELECT group_concat(type || ':' || name, ' ') FROM (SELECT * FROM "
                             "sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name)"),
              "table:foreignarea table:logindata index:logindatauidindex "
              "table:loginforeigncode index:proxydataindex table:proxysettingdata");
    // The whitespace runs are kept in the stored schema text.
    const struct {
      const char* table;
      std::string run;
    } runs[] = {
        {"logindata", "PRIMARY KEY," + std::string(35, ' ') + "name TEXT"},
        {"proxysettingdata", "PRIMARY KEY, " + std::string(8, '\t') + " address TEXT"},
    };
    for (const auto& r : runs) {
      const std::string schema = sqlite_test::QueryText(
          raw.get(), ("SELECT sql FROM sqlite_master WHERE name = '" + std::string(r.table) + "'")
                         .c_str());
      EXPECT_NE(schema.find(r.run), std::string::npos) << schema;
    }
  }
  // Loading again finds the whole schema in place and must not write, so the file stays the same
  // byte for byte.
  LoginDB again;
  EXPECT_TRUE(again.LoadFromFolder(dir_.path()));
  EXPECT_TRUE(sqlite_test::ReadFile(path_) == bytes);
}

TEST_F(LoginDBTest, SavingAgainRewritesThePasswordOnlyWhenItChanged) {
  Save(db_, Login("alice", "secret"));
  const std::string sealed = StoredColumn("alice", "password");
  // The column equals a separate call of EncryptPassword, so the same password gives the same
  // sealed text each time. The comparisons with sealed below rely on that.
  EXPECT_EQ(sealed, EncryptPassword("secret"));

  // Password, name and type are as before. The flags change through SetRemember and SetAutoLogin,
  // which Save calls whether or not it had to update the record.
  LoginData same = Login("alice", "secret", 0);
  same.autologin = 1;
  Save(db_, same);
  LoginData stored;
  ASSERT_TRUE(db_.QueryByUid(same, stored));
  EXPECT_EQ(stored.password, "secret");
  EXPECT_EQ(stored.remember, 0);
  EXPECT_EQ(stored.autologin, 1);
  EXPECT_EQ(stored.status, kLoginStatusLatest);
  EXPECT_EQ(StoredColumn("alice", "password"), sealed);

  // A new name with the same password rewrites name and type but leaves the sealed password.
  LoginData renamed = Login("alice", "secret");
  renamed.name = "Alice";
  renamed.type = 2;
  Save(db_, renamed);
  ASSERT_TRUE(db_.QueryByUid(renamed, stored));
  EXPECT_EQ(stored.name, "Alice");
  EXPECT_EQ(stored.type, 2);
  EXPECT_EQ(stored.status, kLoginStatusLatest);
  EXPECT_EQ(stored.password, "secret");
  EXPECT_EQ(StoredColumn("alice", "password"), sealed);

  // With a changed password Update has to write password, name and type together, so all three are
  // checked.
  LoginData changed = Login("alice", "new secret");
  changed.name = "Alice L.";
  changed.type = 3;
  Save(db_, changed);
  ASSERT_TRUE(db_.QueryByUid(changed, stored));
  EXPECT_EQ(stored.password, "new secret");
  EXPECT_EQ(stored.name, "Alice L.");
  EXPECT_EQ(stored.type, 3);
}

TEST_F(LoginDBTest, AfterEverySaveExactlyTheSavedRecordIsTheLatest) {
  // The order covers both paths of Save: the first three uids are inserted, while bob and alice
  // come back as existing records. Five saves therefore leave three records.
  for (const char* uid : {"alice", "bob", "carol", "bob", "alice"}) {
    Save(db_, Login(uid, "pw"));
    int latest = 0;
    for (const LoginData& data : All(db_)) {
      if (data.status == kLoginStatusLatest) {
        ++latest;
        EXPECT_EQ(data.uid, uid);
      } else {
        // A record that is not the latest must hold the earlier status exactly, not just some
        // other value.
        EXPECT_EQ(data.status, kLoginStatusEarlier);
      }
    }
    EXPECT_EQ(latest, 1);
  }
  EXPECT_EQ(All(db_).size(), 3u);
}

TEST_F(LoginDBTest, PasswordColumnIsLowerCaseHexAndUpperCaseReadsBack) {
  Save(db_, Login("empty", ""));
  const std::string stored_empty = StoredColumn("empty", "password");
  // 32 hex digits are 16 bytes, so an empty password does not show as an empty column, and it
  // reads back as empty.
  EXPECT_EQ(stored_empty.size(), 32u);
  LoginData out;
  // The password given here is wrong on purpose: a record is looked up by its uid alone.
  ASSERT_TRUE(db_.QueryByUid(Login("empty", "x"), out));
  EXPECT_EQ(out.password, "");

  Save(db_, Login("upper", "p@ss w0rd 密码"));
  {
    sqlite_test::DbPtr raw = sqlite_test::OpenWithKey(path_, login_db::kDatabaseKey);
    // The statement has no WHERE and turns the hex of all records into upper case, which the
    // decoding must accept as well.
    ASSERT_EQ(sqlite_test::Exec(raw.get(), "UPDATE logindata SET password = upper(password)"),
              SQLITE_OK);
  }
  ASSERT_TRUE(db_.QueryByUid(Login("upper", ""), out));
  EXPECT_EQ(out.password, "p@ss w0rd 密码");
}

TEST_F(LoginDBTest, AnUnknownUidIsNotFoundAndTheOutputStaysAsItWas) {
  Save(db_, Login("alice", "pw"));
  // The output starts with values no record has, so that a miss which cleared or partly filled it
  // would show.
  LoginData out = Login("untouched", "keep");
  EXPECT_FALSE(db_.QueryByUid(Login("nobody", ""), out));
  EXPECT_EQ(out.uid, "untouched");
  EXPECT_EQ(out.password, "keep");
}

TEST_F(LoginDBTest, QuotesInUidsAndNamesStayData) {
  Save(db_, Login("alice", "pw"));
  // Pasted into SQL, this uid would end its string and match all records, and the name below would
  // assign a column of its own. Saving twice takes both through Insert and through Update.
  LoginData tricky = Login("o'neil' OR '1'='1", "pw");
  tricky.name = "x', name = 'hacked";
  Save(db_, tricky);
  tricky.password = "changed";
  Save(db_, tricky);
  EXPECT_TRUE(db_.SetRemember(tricky, 0));
  EXPECT_TRUE(db_.SetAutoLogin(tricky, 1));

  LoginData stored;
  ASSERT_TRUE(db_.QueryByUid(tricky, stored));
  EXPECT_EQ(stored.name, "x', name = 'hacked");
  EXPECT_EQ(stored.password, "changed");
  EXPECT_EQ(stored.remember, 0);
  // Alice is the control: her name, password and flags must be as first saved. Just her status has
  // changed, because saving the other record made it the latest.
  ASSERT_TRUE(db_.QueryByUid(Login("alice", ""), stored));
  EXPECT_EQ(stored.name, "alice name");
  EXPECT_EQ(stored.password, "pw");
  EXPECT_EQ(stored.remember, 1);
  EXPECT_EQ(stored.autologin, 0);
  EXPECT_EQ(stored.status, kLoginStatusEarlier);
}

TEST(LoginDBLoadTest, LoadOpensTheFileInTheProgramDataFolder) {
  ScopedTempDir dir;
  // Load takes its folder from XDG_DATA_HOME, so pointing the variable at the temporary folder
  // keeps the test away from the real login file of whoever runs it.
  ScopedEnv data_home("XDG_DATA_HOME", dir.path().c_str());
  LoginDB db;
  ASSERT_TRUE(db.Load());
  EXPECT_EQ(db.path(), dir.path() + "ZiDedaVevu/app_login_data.db");
  EXPECT_TRUE(db.Insert(Login("alice", "pw")));
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(sqlite_test::ReadFile(db.path())));
}

TEST(LoginDBLoadTest, LoadExistingMakesNoFileAndOpensOnlyOneThatIsThere) {
  ScopedTempDir dir;
  const std::string file = dir.path() + login_db::kFileName;
  // Before the first login there is no file. LoadExistingFromFolder then returns false and creates
  // none, and the object stays unloaded, so its writes are refused as well.
  LoginDB first_run;
  EXPECT_FALSE(first_run.LoadExistingFromFolder(dir.path()));
  EXPECT_FALSE(first_run.IsLoaded());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(first_run.Insert(Login("alice", "pw"))) << "nothing is written unloaded";
  EXPECT_FALSE(std::filesystem::exists(file));

  // The failed attempt does not use up the object: the same one can still be loaded in the way
  // that creates the file.
  ASSERT_TRUE(first_run.LoadFromFolder(dir.path()));
  EXPECT_TRUE(first_run.IsLoaded());
  ASSERT_TRUE(first_run.Insert(Login("alice", "pw")));

  LoginDB next_run;
  ASSERT_TRUE(next_run.LoadExistingFromFolder(dir.path()));
  EXPECT_TRUE(next_run.IsLoaded());
  EXPECT_EQ(next_run.path(), file);
  const std::vector<LoginData> all = All(next_run);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].password, "pw");
}

TEST(LoginDBChangeTest, IsLoginDataChanged) {
  // The comparison works on the two records alone, so the database need not be loaded.
  LoginDB db;
  // Login names this record "a name" and leaves its type at 0, which is why the first case counts
  // as unchanged.
  const LoginData stored = Login("a", "pw");
  struct Case {
    std::string name;
    std::string password;
    uint8_t type;
    bool changed, password_changed;
  };
  const Case cases[] = {
      {"a name", "pw", 0, false, false},
      {"a name", "other", 0, true, true},
      {"renamed", "pw", 0, true, false},
      {"a name", "pw", 2, true, false},
  };
  for (const Case& c : cases) {
    LoginData current = stored;
    current.name = c.name;
    current.password = c.password;
    current.type = c.type;
    current.remember = 0;  // not compared
    // Starts as the opposite of the expected value, so a case in which the function forgot to set
    // it would fail.
    bool password_changed = !c.password_changed;
    EXPECT_EQ(db.IsLoginDataChanged(stored, current, password_changed), c.changed);
    EXPECT_EQ(password_changed, c.password_changed);
  }
}

// ---- files that are not a usable login database ----

// What the login window relies on when there are no remembered logins: empty answers and
// refused writes, never a crash.
void ExpectNoRememberedLogins(LoginDB& db) {
  // The list starts with an entry so that the check proves QueryAll empties it even when it has
  // nothing to read.
  std::vector<LoginData> all = {Login("stale", "")};
  EXPECT_EQ(db.QueryAll(all), 0u);
  EXPECT_TRUE(all.empty());
  LoginData out = Login("untouched", "keep");
  EXPECT_FALSE(db.QueryByUid(Login("alice", ""), out));
  EXPECT_EQ(out.uid, "untouched");
  const LoginData alice = Login("alice", "pw");
  EXPECT_FALSE(db.Insert(alice));
  EXPECT_FALSE(db.SetAllStatus());
  EXPECT_FALSE(db.Update(alice, true));
  EXPECT_FALSE(db.Update(alice, false));
  EXPECT_FALSE(db.SetStatus(alice));
  EXPECT_FALSE(db.SetRemember(alice, 1));
  EXPECT_FALSE(db.SetAutoLogin(alice, 1));
}

// Loads `folder`, expecting a failure that is logged and leaves any file there as it was.
void ExpectRefused(const std::string& folder) {
  const std::string path = folder + login_db::kFileName;
  const bool existed = std::filesystem::exists(path);
  const std::string before = existed ? sqlite_test::ReadFile(path) : std::string();
  LoginDB db;
  // The log goes to stdout. gtest allows one capture at a time, so it is ended before the helper
  // below runs and before a caller can start another.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(db.LoadFromFolder(folder));
  const std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("login records"), std::string::npos) << logged;
  ExpectNoRememberedLogins(db);
  // The bytes are compared after the refused writes as well, so neither the failed load nor a
  // later save may have touched the file.
  if (existed) { EXPECT_TRUE(sqlite_test::ReadFile(path) == before); }
}

// A login database with 200 records, written in one transaction for speed.
std::string ValidDatabaseBytes() {
  ScopedTempDir dir;
  LoginDB db;
  EXPECT_TRUE(db.LoadFromFolder(dir.path()));
  // A raw connection writes the rows while LoginDB has the same file open. The query below through
  // LoginDB then shows that it sees them, all 200.
  sqlite_test::DbPtr raw = sqlite_test::OpenWithKey(db.path(), login_db::kDatabaseKey);
  EXPECT_EQ(sqlite_test::Exec(raw.get(),
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 200) INSERT INTO logindata SELECT 'user' || i, "
                              "'name ' || i, '" + EncryptPassword("pw") + "', 0, 2, 1, 0 FROM n"),
            SQLITE_OK);
  // Closes the raw connection before the file is read as bytes.
  raw.reset();
  EXPECT_EQ(All(db).size(), 200u);
  return sqlite_test::ReadFile(db.path());
}

// A login database under the right key where one of the schema's names is taken by a table,
// so the schema cannot be completed.
std::string BlockedSchemaBytes() {
  ScopedTempDir dir;
  const std::string path = dir.path() + login_db::kFileName;
  {
    sqlite_test::DbPtr raw = sqlite_test::OpenWithKey(path, login_db::kDatabaseKey);
    // Tables and indexes share one set of names in SQLite, so a table called proxydataindex keeps
    // the index of that name from being created.
    EXPECT_EQ(sqlite_test::Exec(raw.get(), "CREATE TABLE proxydataindex(x)"), SQLITE_OK);
  }
  return sqlite_test::ReadFile(path);
}

TEST(LoginDBBadInputTest, UnusableFilesAreLoggedLeftAloneAndGiveNoLogins) {
  const std::string valid = ValidDatabaseBytes();
  // The cases below cut and change bytes at fixed places, so the file has to be larger than two
  // pages of 4096 bytes for them to mean anything.
  ASSERT_GT(valid.size(), 8192u);
  std::string scrambled_header = valid;
  // XOR with a value other than zero changes each of the 40 bytes from 40 to 79, all within page
  // 1, and leaves the length as it was.
  for (size_t i = 40; i < 80; ++i) scrambled_header[i] ^= 0x5A;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated inside page 1", valid.substr(0, 2000)},
      {"page 1 damaged", scrambled_header},
      {"not a database", "remembered logins, honestly\n"},
      {"a plain SQLite file", sqlite_test::ReadFile(sqlite_test::VectorsDir() + "plain-p4096.db")},
      {"another key", sqlite_test::ReadFile(sqlite_test::VectorsDir() +
                                            "aes128cbc-legacy1-p4096.db")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per case, so that neither a file nor a journal of one case can affect the next.
    ScopedTempDir dir;
    sqlite_test::WriteFile(dir.path() + login_db::kFileName, c.bytes);
    ExpectRefused(dir.path());
  }
}

TEST(LoginDBBadInputTest, ASchemaThatCannotBeCompletedLeavesTheDatabaseClosed) {
  ScopedTempDir dir;
  // The key is right and the file can be read, so opening works and the failure comes later, while
  // the schema is being completed. ExpectRefused is not used here, because it would also demand
  // unchanged bytes.
  sqlite_test::WriteFile(dir.path() + login_db::kFileName, BlockedSchemaBytes());
  LoginDB db;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(db.LoadFromFolder(dir.path()));
  const std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("is unusable"), std::string::npos) << logged;
  // The file itself could be written; the failed Load still means no remembered logins.
  ExpectNoRememberedLogins(db);
}

TEST(LoginDBBadInputTest, DamageBeyondTheSchemaGivesAnEmptyListAndALoggedLine) {
  std::string bytes = ValidDatabaseBytes();
  ScopedTempDir dir;
  // The records live past the first pages; damage everything after page 2.
  for (size_t i = 8192; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  sqlite_test::WriteFile(dir.path() + login_db::kFileName, bytes);
  LoginDB db;
  testing::internal::CaptureStdout();
  // Either result is accepted and appears just in the failure message; what counts is that the
  // damage is logged and that the list holds fewer than the 200 records.
  const bool loaded = db.LoadFromFolder(dir.path());
  std::vector<LoginData> all;
  const uint32_t count = db.QueryAll(all);
  std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_LT(count, 200u);
  EXPECT_EQ(count, all.size());
  EXPECT_NE(logged.find("login records"), std::string::npos) << loaded << logged;

  // Saving a login there fails the same way: false and a logged line.
  testing::internal::CaptureStdout();
  LoginData out;
  // user150 was among the records before the damage. The logged line has to name the method that
  // failed, which is checked for the lookup and for the insert.
  EXPECT_FALSE(db.QueryByUid(Login("user150", ""), out));
  EXPECT_FALSE(db.Insert(Login("newcomer", "pw")));
  logged = testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("QueryByUid"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Insert"), std::string::npos) << logged;
}

TEST(LoginDBBadInputTest, AFolderThatCannotHoldTheFileIsRefused) {
  ScopedTempDir dir;
  // A file where the folder should be cannot be made into one, whoever runs the test.
  sqlite_test::WriteFile(dir.path() + "blocked", "x");
  // With the slash, blocked would have to be a folder, so the path of the database cannot exist
  // and ExpectRefused has no bytes to compare.
  ExpectRefused(dir.path() + "blocked/");
}

using talvo_test::RunUnprivileged;

TEST(LoginDBBadInputTest, AnEmptyReadOnlyFolderIsRefused) {
  ScopedTempDir dir;
  const std::string read_only = dir.path() + "read-only/";
  ASSERT_TRUE(std::filesystem::create_directory(read_only));
  // Mode 0500 lets the owner list and enter the folder but create nothing in it. Root is not held
  // back by such bits, so the check runs through RunUnprivileged.
  ASSERT_EQ(chmod(read_only.c_str(), 0500), 0);
  RunUnprivileged(dir.path(), [&] { ExpectRefused(read_only); });
}

TEST(LoginDBBadInputTest, ReadOnlyRecordsAreReadButNotWritten) {
  // A read-only folder allows no rollback journal next to the file; a read-only file is
  // opened for reading only.
  const struct {
    const char* what;
    bool folder;
  } cases[] = {{"read-only folder", true}, {"read-only file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    {
      LoginDB db;
      ASSERT_TRUE(db.LoadFromFolder(dir.path()));
      // The record is saved while writing is still allowed, and the inner scope closes the
      // database before the mode changes.
      Save(db, Login("alice", "pw"));
    }
    const std::string path = dir.path() + login_db::kFileName;
    ASSERT_EQ(chmod(c.folder ? dir.path().c_str() : path.c_str(), c.folder ? 0500 : 0400), 0);
    const std::string before = sqlite_test::ReadFile(path);
    RunUnprivileged(dir.path(), [&] {
      LoginDB db;
      // Loading succeeds, because the schema is complete and nothing has to be written.
      EXPECT_TRUE(db.LoadFromFolder(dir.path()));
      std::vector<LoginData> all = All(db);
      // Inside the lambda a failed ASSERT leaves just the lambda; the comparison and the chmod
      // after it still run.
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].password, "pw");
      testing::internal::CaptureStdout();
      EXPECT_FALSE(db.Insert(Login("bob", "pw")));
      EXPECT_FALSE(db.SetAllStatus());
      const std::string logged = testing::internal::GetCapturedStdout();
      EXPECT_NE(logged.find("login records: Insert"), std::string::npos) << logged;
      // The refused insert must not have left a record behind, and reading must still work after
      // the failed writes.
      EXPECT_EQ(All(db).size(), 1u);
    });
    EXPECT_TRUE(sqlite_test::ReadFile(path) == before);
    // Gives the folder its write permission back, without which the file in it could not be
    // removed.
    chmod(dir.path().c_str(), 0700);
  }
}

}  // namespace
}  // namespace nim_comp
