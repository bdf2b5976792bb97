// A prepared statement owned by the caller and filled by ndb::SQLiteDB::Query. Binding,
// stepping and reading columns may also go straight to SQLite's functions on the handle
// (the statement converts to sqlite3_stmt*).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace ndb {

// SQLITE_OK, SQLITE_ROW and SQLITE_DONE: a statement step that did not fail.
inline bool IsSQLiteSuccess(int rc) {
  return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE;
}

class SQLiteDB;

class SQLiteStatement {
 public:
  SQLiteStatement() = default;
  virtual ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  operator sqlite3_stmt*() const { return stmt_; }
  bool IsValid() const { return stmt_ != nullptr; }
  // Set once the rows are exhausted (a step returned SQLITE_DONE) or the handle finalised.
  bool IsDone() const { return done_; }

  // 1-based parameter index; the text is copied.
  int BindText(int index, std::string_view text);
  // Returns the step's code; SQLITE_DONE marks the statement done.
  int NextRow();
  // Ready to bind and step again; bindings are kept.
  int Reset();
  // 0-based column of the current row; NULL reads as "".
  std::string GetTextField(int column) const;
  // Frees the handle; returns SQLite's code for the statement's last step.
  int Finalize();

 private:
  friend class SQLiteDB;

  bool done_ = false;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace ndb
