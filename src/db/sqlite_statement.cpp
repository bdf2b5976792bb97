#include "db/sqlite_statement.h"

namespace ndb {

SQLiteStatement::~SQLiteStatement() { Finalize(); }

int SQLiteStatement::BindText(int index, std::string_view text) {
  if (!stmt_) return SQLITE_MISUSE;
  return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

int SQLiteStatement::NextRow() {
  if (!stmt_) return SQLITE_MISUSE;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_DONE) done_ = true;
  return rc;
}

int SQLiteStatement::Reset() {
  if (!stmt_) return SQLITE_MISUSE;
  done_ = false;
  return sqlite3_reset(stmt_);
}

std::string SQLiteStatement::GetTextField(int column) const {
  if (!stmt_) return std::string();
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return std::string();
  return std::string(text, sqlite3_column_bytes(stmt_, column));
}

int SQLiteStatement::Finalize() {
  if (!stmt_) return SQLITE_OK;
  // sqlite3_finalize frees the statement whatever it returns (its code is that of the last
  // step), so the handle is never kept for a second finalize.
  const int rc = sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  done_ = true;
  return rc;
}

}  // namespace ndb
