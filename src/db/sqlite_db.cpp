#include "db/sqlite_db.h"

#include <cstring>

#include "platform/sqlcodec/codec.h"

namespace ndb {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

}  // namespace

SQLiteDB::~SQLiteDB() {
  if (!db_) return;
  sqlite3_interrupt(db_);
  // Statements that outlive the object still hold the connection; close_v2 lets it go with
  // the last of them instead of leaking it.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SQLiteDB::Close() {
  if (!db_) return true;
  sqlite3_interrupt(db_);
  if (sqlite3_close(db_) != SQLITE_OK) return false;
  db_ = nullptr;
  return true;
}

bool SQLiteDB::Open(const char* path, const std::string& key) {
  if (!Close()) return false;
  if (path == nullptr) return false;
  // Makes the codec SQLite's default VFS, so the key below can take effect.
  sqlcodec::RegisterCodecVfs();
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(path, &handle, kOpenFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return false;
  }
  db_ = handle;
  if (key.empty()) return true;
  const int size = static_cast<int>(key.size());
  if (sqlcodec::Key(db_, key.data(), size) == SQLITE_OK) return true;
  return sqlcodec::Rekey(db_, key.data(), size) == SQLITE_OK;
}

int SQLiteDB::Query(SQLiteStatement& statement, const char* sql) {
  statement.Finalize();
  if (!db_ || !sql) return SQLITE_MISUSE;
  const int rc = sqlite3_prepare_v2(db_, sql, static_cast<int>(std::strlen(sql)) + 1,
                                    &statement.stmt_, nullptr);
  // Only a statement that holds a handle has rows still to come.
  statement.done_ = statement.stmt_ == nullptr;
  return rc;
}

}  // namespace ndb
