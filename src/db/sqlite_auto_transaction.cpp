/*
 * Ties a SQLite transaction to a scope; one flag records whether this object still has a
 * transaction to end, and Commit, Rollback and the destructor all go by it.
 */
#include "db/sqlite_auto_transaction.h"

#include <sqlite3.h>

#include "db/sqlite_db.h"

namespace ndb {
namespace {

bool Exec(SQLiteDB* db, const char* sql) {
  return db && db->IsOpen() && sqlite3_exec(*db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db) : db_(db) {
  open_ = Exec(db_, "BEGIN");
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
  if (open_) Rollback();
}

bool SQLiteAutoTransaction::Commit() {
  if (!open_) return false;
  const bool committed = Exec(db_, "END");
  // SQLite turns autocommit off while a transaction is open, so this tells a failed "END" that can
  // be tried again from one after which SQLite has already rolled back.
  open_ = !committed && db_->IsOpen() && !sqlite3_get_autocommit(*db_);
  return committed;
}

bool SQLiteAutoTransaction::Rollback() {
  if (!open_) return false;
  // Cleared before the attempt, so the destructor does not repeat a rollback that failed.
  open_ = false;
  return Exec(db_, "ROLLBACK");
}

}  // namespace ndb
