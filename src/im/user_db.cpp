/*
 * Keeps rows of session id and data in an encrypted SQLite file that the constructor opens through
 * Load. The row writers take the lock, open a transaction and hand the rows to InsertRows; a
 * failing row rolls everything back. The query and the plain clear run one statement under the
 * lock without an explicit transaction.
 */
#include "im/user_db.h"

#include <memory>
#include <utility>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "db/sqlite_auto_transaction.h"
#include "im/im_account.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_tool.h"

namespace nim_comp {
namespace {

constexpr char kUserDbFile[] = "msg_extend.db";

// The schema, in this order. "INTERGER" is the column type the table always had; SQLite
// takes it as a type name, and changing it would give existing files another schema text.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS msg_local_file(msg_id TEXT PRIMARY KEY, path TEXT, extend TEXT)",
    ("CREATE TABLE IF NOT EXISTS custom_msglog(serial INTEGER PRIMARY KEY, to_account TEXT, "
     "from_account TEXT, msg_type INTEGER, msg_time INTEGER, msg_id INTEGER, save_flag INTEGER, "
     "msg_body TEXT, msg_attach TEXT, apns_text TEXT, msg_status INTEGER, msg_param TEXT)"),
    "CREATE TABLE IF NOT EXISTS force_push_data(session_id TEXT PRIMARY KEY, data TEXT)",
    ("CREATE TABLE IF NOT EXISTS user_timetag(type TEXT PRIMARY KEY, timetag INTEGER, "
     "longex INTERGER, textex TEXT)"),
};

// session_id is the primary key, so a row for a known session replaces the old one instead of
// failing.
constexpr char kInsertForcePush[] =
    "INSERT OR REPLACE into force_push_data (session_id, data) values (?, ?);";
// The columns come in the schema's order, and QueryAllForcePushData reads them by position: field
// 0 is session_id, field 1 is data. A column put before them would shift both.
constexpr char kQueryForcePush[] = "SELECT * FROM force_push_data";
constexpr char kClearForcePush[] = "delete from force_push_data;";

constexpr wchar_t kLogOpenFailed[] = L"UserDB: cannot open {0}";
constexpr wchar_t kLogSchemaFailed[] = L"UserDB: {0} unreadable, kept as it is, code {1}";
constexpr wchar_t kLogInsertFailed[] =
    L"error: InsertForcePushData for session_id: {0}, reason: {1}";
constexpr wchar_t kLogQueryFailed[] = L"UserDB: QueryAllForcePushData failed, code {0}";
constexpr wchar_t kLogClearFailed[] = L"UserDB: ClearForcePushData failed, code {0}";
constexpr wchar_t kLogNoTransaction[] = L"UserDB: {0}: no transaction";

}  // namespace

UserDB* UserDB::GetInstance() {
  // Made on the first call that knows the account; an earlier call makes nothing.
  static std::mutex make_lock;
  static std::unique_ptr<UserDB> instance;
  std::lock_guard lock(make_lock);
  if (instance) return instance.get();
  const std::string account = GetImAccount();
  const std::wstring folder = GetUserAppDataDir(account);
  // Nothing is stored in this case, so a later call, after the login, tries again.
  if (account.empty() || folder.empty()) return nullptr;
  // The object is kept even when its Load fails: a non-null result does not mean a usable
  // database, IsLoaded() tells. The file name is appended without a separator, so the folder must
  // end in one.
  instance = std::make_unique<UserDB>(nbase::WideToUTF8(folder) + kUserDbFile,
                                      nim::Tool::GetMd5(account));
  return instance.get();
}

UserDB::UserDB(std::string path, std::string key) : path_(std::move(path)), key_(std::move(key)) {
  Load();
}

UserDB::~UserDB() = default;

bool UserDB::Load() {
  // Without its key the file would be written in plain text: better no database at all.
  if (key_.empty() || !db_.Open(path_.c_str(), key_)) {
    QLOG_ERR(kLogOpenFailed) << path_;
    return loaded_ = false;
  }
  int result = SQLITE_OK;
  for (const char* statement : kSchema) {
    // Each statement runs even after a failure, and the codes are OR-ed: the logged number can be
    // a mix, such as 27 from SQLITE_ERROR (1) and SQLITE_NOTADB (26). Only the test against
    // SQLITE_OK (0) is exact.
    result |= sqlite3_exec(db_, statement, nullptr, nullptr, nullptr);
  }
  if (result != SQLITE_OK) QLOG_ERR(kLogSchemaFailed) << path_ << result;
  return loaded_ = result == SQLITE_OK;
}

// The caller must hold lock_. One prepared statement serves all rows; a failed prepare is noticed
// at the first row, so an empty map returns true.
bool UserDB::InsertRows(const RowMap& rows) {
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, kInsertForcePush);
  for (const auto& [session_id, data] : rows) {
    if (rc == SQLITE_OK) {
      statement.BindText(1, session_id);
      statement.BindText(2, data);
      rc = statement.NextRow();
      if (ndb::IsSQLiteSuccess(rc)) {
        statement.Reset();
        // A finished insert gives SQLITE_DONE (101), not SQLITE_OK; without this the next row
        // would fail the check at the loop's top.
        rc = SQLITE_OK;
        continue;
      }
    } else if (!statement.IsValid()) {
      rc = SQLITE_MISUSE;
    }
    QLOG_ERR(kLogInsertFailed) << nbase::UTF8ToWide(session_id) << rc;
    return false;
  }
  return true;
}

bool UserDB::InsertForcePushData(const RowMap& rows) {
  std::lock_guard lock(lock_);
  // Declared after the lock and so destroyed before it: the transaction ends while the lock is
  // still held.
  ndb::SQLiteAutoTransaction transaction(&db_);
  if (!InsertRows(rows)) {
    transaction.Rollback();
    return false;
  }
  return transaction.Commit();
}

void UserDB::QueryAllForcePushData(RowMap& rows) {
  std::lock_guard lock(lock_);
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, kQueryForcePush);
  if (rc != SQLITE_OK) {
    QLOG_ERR(kLogQueryFailed) << rc;
    return;
  }
  while ((rc = statement.NextRow()) == SQLITE_ROW) {
    rows[statement.GetTextField(0)] = statement.GetTextField(1);
  }
  // The loop ends on any code but SQLITE_ROW, and only SQLITE_DONE means the table was read to its
  // end. After another code the rows read so far stay in `rows`, and only the log tells.
  if (rc != SQLITE_DONE) QLOG_ERR(kLogQueryFailed) << rc;
}

bool UserDB::ClearForcePushData() {
  std::lock_guard lock(lock_);
  ndb::SQLiteStatement statement;
  int rc = db_.Query(statement, kClearForcePush);
  if (rc == SQLITE_OK) rc = statement.NextRow();
  if (!ndb::IsSQLiteSuccess(rc)) {
    QLOG_ERR(kLogClearFailed) << rc;
    return false;
  }
  return true;
}

bool UserDB::ReplaceForcePushData(const RowMap& rows) {
  std::lock_guard lock(lock_);
  ndb::SQLiteAutoTransaction transaction(&db_);
  // Without a transaction the delete below would take effect by itself, and a failing insert could
  // then no longer bring the old rows back.
  if (!transaction.IsOpen()) {
    QLOG_ERR(kLogNoTransaction) << L"ReplaceForcePushData";
    return false;
  }
  ndb::SQLiteStatement clear;
  int rc = db_.Query(clear, kClearForcePush);
  if (rc == SQLITE_OK) rc = clear.NextRow();
  // Ends the delete before the inserts and the commit or rollback; left to the end of the scope,
  // the statement would still exist during them. rc already holds its result.
  clear.Finalize();
  if (!ndb::IsSQLiteSuccess(rc)) {
    QLOG_ERR(kLogClearFailed) << rc;
    transaction.Rollback();
    return false;
  }
  if (!InsertRows(rows)) {
    transaction.Rollback();
    return false;
  }
  return transaction.Commit();
}

}  // namespace nim_comp
