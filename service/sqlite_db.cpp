/*
 * Wraps SQLite handles in objects that free them and turns error codes into std::runtime_error.
 * Statements borrow the connection's handle, so they have to be gone before their SqliteDb closes.
 * A transaction runs as SQL on the same connection and covers whatever is executed there until it
 * ends.
 */
#include "service/sqlite_db.h"

#include <mutex>
#include <stdexcept>

#include <sqlite3.h>

namespace talvo::service {
namespace {

// Reads the connection's latest error, so call it before any other call on that handle.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

// The length is passed along, so `sql` needs no terminating zero. SQLite compiles the first
// statement in it only.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    Fail(db_, "prepare " + std::string(sql));
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end after this call.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(db_, "bind");
}

void SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_, "bind");
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_, "step");
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old bindings, which would leak into a run that binds fewer parameters.
  sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::Text(int column) const {
  // The text is fetched before its size, as the fetch may convert the value. NULL becomes an empty
  // string.
  const auto* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
              : std::string();
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

SqliteDb::SqliteDb(const std::filesystem::path& path) {
  // Before SQLite starts: its memory statistics take one lock around every allocation of every
  // connection, which would line up the request threads' reads.
  static std::once_flag configured;
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. The message is copied before the
    // close frees it.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("sqlite: open " + path.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL;");
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::OnCommitted(std::function<void()> committed) {
  committed_ = std::move(committed);
  sqlite3_wal_hook(db_, &SqliteDb::WalHook, this);
}

int SqliteDb::WalHook(void* self, sqlite3* db, const char* name, int pages) {
  constexpr int kCheckpointPages = 1000;  // SQLite's own default
  // Runs inside SQLite's C code, so the callback must not throw.
  static_cast<SqliteDb*>(self)->committed_();
  if (pages >= kCheckpointPages) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void SqliteDb::Exec(std::string_view sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message);
  }
}

// Takes the write lock at once, so waiting for another writer happens here and not midway through
// the changes.
SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (!done_) {
    // A destructor must not throw, least of all while another exception unwinds.
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void SqliteTransaction::Commit() {
  db_.Exec("COMMIT");
  // Set after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
  done_ = true;
}

}  // namespace talvo::service
