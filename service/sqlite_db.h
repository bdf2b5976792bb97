// A thin RAII layer over the SQLite C interface for the service's state file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace talvo::service {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds the arguments to ?1, ?2, ... in order.
  template <typename... Args>
  SqliteStatement& BindAll(const Args&... args) {
    int index = 1;
    (Bind(index++, args), ...);
    return *this;
  }
  void Bind(int index, std::string_view value);
  void Bind(int index, const std::string& value) { Bind(index, std::string_view(value)); }
  void Bind(int index, const char* value) { Bind(index, std::string_view(value)); }
  void Bind(int index, std::int64_t value);
  void Bind(int index, int value) { Bind(index, static_cast<std::int64_t>(value)); }

  // True while a row is available; throws on an error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  // Makes the statement ready to run again with new bindings.
  void Reset();

  std::string Text(int column) const;
  std::int64_t Int(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
 public:
  explicit SqliteDb(const std::filesystem::path& path);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
  // A statement to keep and run again (SqliteStatement does not move).
  std::unique_ptr<SqliteStatement> PrepareKept(std::string_view sql) {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  // Calls `committed` on the committing thread after each commit of this connection, once its
  // write lock is released; the log is checkpointed past 1000 pages, as SQLite's own hook
  // (which this one replaces) does.
  void OnCommitted(std::function<void()> committed);

 private:
  static int WalHook(void* self, sqlite3* db, const char* name, int pages);

  sqlite3* db_ = nullptr;
  std::function<void()> committed_;
};

// Commits at Commit(); rolls back when left without it.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db);
  ~SqliteTransaction();
  void Commit();

 private:
  SqliteDb& db_;
  bool done_ = false;
};

}  // namespace talvo::service
