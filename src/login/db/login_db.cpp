/*
 * Stores remembered logins in an encrypted SQLite file and reads them back. A load opens the file
 * and runs the schema; the record operations then share that one connection, writes going through
 * RunStatement and queries stepping a statement of their own. Operations that touch the database
 * take lock_, while RunStatement and LogFailure rely on the caller holding it, since the mutex is
 * not recursive. Passwords are enciphered as they are bound and deciphered as a row is read.
 */
#include "login/db/login_db.h"

#include <sqlite3.h>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "db/sqlite_auto_transaction.h"
#include "login/db/login_db_statements.h"
#include "login/db/password_cipher.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"

namespace nim_comp {
namespace {

// Column text up to its first NUL; NULL reads as "".
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The pointer belongs to SQLite and lapses at the next step or finalize, so the text is copied
  // at once.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text) : std::string();
}

// Reads by position because both queries are SELECT *: the numbers must follow the column order of
// logindata in kSchema. A NULL integer reads as 0, and the casts keep the low 8 bits, so a stored
// 256 would read as 0.
void ReadLoginData(sqlite3_stmt* stmt, LoginData& out) {
  out.uid = ColumnText(stmt, 0);
  out.name = ColumnText(stmt, 1);
  out.password = DecryptPassword(ColumnText(stmt, 2));
  out.type = static_cast<uint8_t>(sqlite3_column_int(stmt, 3));
  out.status = static_cast<uint8_t>(sqlite3_column_int(stmt, 4));
  out.remember = static_cast<uint8_t>(sqlite3_column_int(stmt, 5));
  out.autologin = static_cast<uint8_t>(sqlite3_column_int(stmt, 6));
}

}  // namespace

LoginDB* LoginDB::GetInstance() {
  static LoginDB instance;
  return &instance;
}

LoginDB::LoginDB() = default;
LoginDB::~LoginDB() = default;

bool LoginDB::Load() { return LoadFromFolder(nbase::WideToUTF8(GetAppDataDir())); }

bool LoginDB::LoadFromFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(lock_);
  // Set before anything can fail, so the log lines and path() name the file even when the load
  // does not succeed. Without the closing "/" the file name would fuse with the last folder's
  // name.
  path_ = folder + login_db::kFileName;
  // The data folder may not exist yet on a first run.
  if (!nbase::CreateDirectories(folder)) {
    QLOG_ERR(L"login records: cannot make the folder {0}") << folder;
    return false;
  }
  if (!db_.Open(path_.c_str(), login_db::kDatabaseKey)) {
    // A failed open may or may not leave a handle; SQLite's own text is read only when there is
    // one.
    QLOG_ERR(L"login records: cannot open or create {0}: {1}")
        << path_ << (db_.IsOpen() ? sqlite3_errmsg(db_) : "no access");
    db_.Close();
    return false;
  }
  bool all_ok = true;
  {
    // One transaction for the whole schema: a new file is written and synced to the disk
    // once, not once per table and index, while the login window waits for it.
    ndb::SQLiteAutoTransaction transaction(&db_);
    int first_error = SQLITE_OK;
    for (const char* statement : login_db::kSchema) {
      const int rc = sqlite3_exec(db_, statement, nullptr, nullptr, nullptr);
      // This test must come before all_ok changes, so that the first failure's code is kept:
      // results 0, 26, 1 leave 26. The later statements still run after a failure.
      if (rc != SQLITE_OK && all_ok) first_error = rc;
      all_ok = all_ok && rc == SQLITE_OK;
    }
    // Reached with every statement successful, so a failed commit is itself the first error.
    if (all_ok && transaction.IsOpen() && !transaction.Commit()) {
      first_error = sqlite3_errcode(db_);
      all_ok = false;
    }
    if (!all_ok) {
      // Not this database (damaged, another key, another kind of file) or not writable: it
      // is left as it is and the program carries on without remembered logins.
      QLOG_ERR(L"login records: {0} is unusable ({1}): {2}")
          << path_ << first_error << sqlite3_errmsg(db_);
    }
  }
  // Done after the inner block, so the transaction object is gone before the connection it points
  // to is closed.
  if (!all_ok) db_.Close();
  return all_ok;
}

bool LoginDB::LoadExisting() { return LoadExistingFromFolder(nbase::WideToUTF8(GetAppDataDir())); }

bool LoginDB::LoadExistingFromFolder(const std::string& folder) {
  // LoadFromFolder locks for itself, so lock_ is taken only inside this branch; holding it across
  // that call would lock the mutex twice on one thread.
  if (!nbase::FilePathIsExist(folder + login_db::kFileName, false)) {
    std::lock_guard<std::mutex> guard(lock_);
    path_ = folder + login_db::kFileName;
    return false;
  }
  return LoadFromFolder(folder);
}

bool LoginDB::IsLoaded() {
  std::lock_guard<std::mutex> guard(lock_);
  return db_.IsOpen();
}

// Call it before anything else uses db_: sqlite3_errmsg describes the connection's latest call.
void LoginDB::LogFailure(const char* what, int rc) {
  QLOG_ERR(L"login records: {0} in {1} failed ({2}): {3}")
      << what << path_ << rc << sqlite3_errmsg(db_);
}

// One step is enough because the statements passed here return no rows. An UPDATE whose uid
// matches nothing also finishes without an error, so true does not prove that a record was
// changed.
template <typename Bind>
bool LoginDB::RunStatement(const char* what, const char* sql, Bind bind) {
  if (!db_.IsOpen()) return false;
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, sql);
  if (rc == SQLITE_OK) {
    bind(statement);
    rc = statement.NextRow();
  }
  if (ndb::IsSQLiteSuccess(rc)) return true;
  LogFailure(what, rc);
  return false;
}

// The uid is the primary key, so inserting one that is already stored fails and leaves the old
// record as it was; a known account needs Update.
bool LoginDB::Insert(const LoginData& data) {
  std::lock_guard<std::mutex> guard(lock_);
  return RunStatement("Insert", login_db::kInsert, [&](ndb::SQLiteStatement& stmt) {
    stmt.BindText(1, data.uid);
    stmt.BindText(2, data.name);
    stmt.BindText(3, EncryptPassword(data.password));
    sqlite3_bind_int(stmt, 4, data.type);
    sqlite3_bind_int(stmt, 5, data.status);
    sqlite3_bind_int(stmt, 6, data.remember);
    sqlite3_bind_int(stmt, 7, data.autologin);
  });
}

// Ignores data.status and leaves remember and autologin alone, as they have setters of their own.
// Other records keep their status, so SetAllStatus has to run before this if only one is to be the
// latest.
bool LoginDB::Update(const LoginData& data, bool update_password) {
  std::lock_guard<std::mutex> guard(lock_);
  if (update_password) {
    return RunStatement("Update", login_db::kUpdateWithPassword, [&](ndb::SQLiteStatement& stmt) {
      stmt.BindText(1, data.name);
      stmt.BindText(2, EncryptPassword(data.password));
      sqlite3_bind_int(stmt, 3, data.type);
      sqlite3_bind_int(stmt, 4, kLoginStatusLatest);
      stmt.BindText(5, data.uid);
    });
  }
  // Without the password column the parameters move up: type is 2 instead of 3, status 3 instead
  // of 4 and uid 4 instead of 5.
  return RunStatement("Update", login_db::kUpdateWithoutPassword, [&](ndb::SQLiteStatement& stmt) {
    stmt.BindText(1, data.name);
    sqlite3_bind_int(stmt, 2, data.type);
    sqlite3_bind_int(stmt, 3, kLoginStatusLatest);
    stmt.BindText(4, data.uid);
  });
}

bool LoginDB::SetStatus(const LoginData& data) {
  std::lock_guard<std::mutex> guard(lock_);
  return RunStatement("SetStatus", login_db::kSetStatus, [&](ndb::SQLiteStatement& stmt) {
    sqlite3_bind_int(stmt, 1, kLoginStatusLatest);
    stmt.BindText(2, data.uid);
  });
}

// Stores the argument, not data.remember; only the uid is taken from `data`. SetAutoLogin works
// the same way.
bool LoginDB::SetRemember(const LoginData& data, uint8_t remember) {
  std::lock_guard<std::mutex> guard(lock_);
  return RunStatement("SetRemember", login_db::kSetRemember, [&](ndb::SQLiteStatement& stmt) {
    sqlite3_bind_int(stmt, 1, remember);
    stmt.BindText(2, data.uid);
  });
}

bool LoginDB::SetAutoLogin(const LoginData& data, uint8_t autologin) {
  std::lock_guard<std::mutex> guard(lock_);
  return RunStatement("SetAutoLogin", login_db::kSetAutoLogin, [&](ndb::SQLiteStatement& stmt) {
    sqlite3_bind_int(stmt, 1, autologin);
    stmt.BindText(2, data.uid);
  });
}

// The statement has no WHERE, so the newest record is marked too. To move the mark from A to B,
// call this first and SetStatus for B second; the other way round B would also end at 2.
bool LoginDB::SetAllStatus() {
  std::lock_guard<std::mutex> guard(lock_);
  return RunStatement("SetAllStatus", login_db::kSetAllStatus, [&](ndb::SQLiteStatement& stmt) {
    sqlite3_bind_int(stmt, 1, kLoginStatusEarlier);
  });
}

bool LoginDB::QueryByUid(const LoginData& key, LoginData& out) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!db_.IsOpen()) return false;
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, login_db::kQueryByUid);
  if (rc == SQLITE_OK) {
    statement.BindText(1, key.uid);
    rc = statement.NextRow();
  }
  if (rc == SQLITE_ROW) {
    ReadLoginData(statement, out);
    return true;
  }
  // SQLITE_DONE only means that no record has this uid, so it is not logged as a failure.
  if (rc != SQLITE_DONE) LogFailure("QueryByUid", rc);
  return false;
}

uint32_t LoginDB::QueryAll(std::vector<LoginData>& out) {
  std::lock_guard<std::mutex> guard(lock_);
  // Cleared before the open check, so a closed database cannot leave the caller with old records.
  out.clear();
  if (!db_.IsOpen()) return 0;
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, login_db::kQueryAll);
  if (rc == SQLITE_OK) {
    // rc keeps the code that ended the loop, SQLITE_DONE after the last row or an error; a failed
    // prepare reaches the same test below.
    while ((rc = statement.NextRow()) == SQLITE_ROW) {
      ReadLoginData(statement, out.emplace_back());
    }
  }
  // The records read before a damaged page are kept.
  if (rc != SQLITE_DONE) LogFailure("QueryAll", rc);
  return static_cast<uint32_t>(out.size());
}

bool LoginDB::IsLoginDataChanged(const LoginData& stored, const LoginData& current,
                                 bool& password_changed) const {
  // Written on every call, so an old true is reset. A true result with this flag false means that
  // only the name or type differs, which suits Update without the password.
  password_changed = stored.password != current.password;
  if (password_changed) return true;
  return stored.name != current.name || stored.type != current.type;
}

}  // namespace nim_comp
