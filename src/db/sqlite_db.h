// A connection to one local SQLite database, opened read-write (created when missing) with
// full mutexing, optionally encrypted page by page under a key (platform/sqlcodec).
#pragma once

#include <sqlite3.h>

#include <string>

#include "db/sqlite_statement.h"

namespace ndb {

class SQLiteDB {
 public:
  SQLiteDB() = default;
  virtual ~SQLiteDB();
  SQLiteDB(const SQLiteDB&) = delete;
  SQLiteDB& operator=(const SQLiteDB&) = delete;

  // `path` is UTF-8; an empty key gives a plain database. A wrong key is not noticed here:
  // the first statement that reads the file fails with SQLITE_NOTADB. A connection that is
  // already open is closed first; when that close fails (statements still alive) it stays
  // open and Open returns false.
  bool Open(const char* path, const std::string& key);
  // Finalises what `statement` held, then prepares `sql` into it. SQLITE_MISUSE without a
  // connection or SQL.
  int Query(SQLiteStatement& statement, const char* sql);
  // Interrupts and closes the connection; false (and still open) while statements live.
  bool Close();

  bool IsOpen() const { return db_ != nullptr; }
  operator sqlite3*() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace ndb
