// Helpers for tests of the encrypted databases: the shared test vectors and connections
// through the codec.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_util.h"
#include "source_dir.h"
#include "platform/sqlcodec/codec.h"

namespace sqlite_test {

inline constexpr char kVectorKey[] = "talvo-test-key-1";
inline constexpr char kOriginalFormDb[] = "aes128cbc-legacy1-p4096.db";
inline constexpr char kLaterFormDb[] = "aes128cbc-legacy0-p4096.db";
inline constexpr char kPlainDb[] = "plain-p4096.db";

inline std::string VectorsDir() { return talvo_test::VectorsDir() + "/sqlite/"; }

using talvo_test::ReadFile;
using talvo_test::WriteFile;

// Copies a vector file into `folder` (never open the shared one) and returns the copy's path.
inline std::string CopyVector(const std::string& name, const std::string& folder) {
  const std::string path = folder + name;
  WriteFile(path, ReadFile(VectorsDir() + name));
  return path;
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// Opens read-write through the codec, then applies `key` when it is not empty.
inline DbPtr OpenWithKey(const std::string& path, const std::string& key) {
  sqlcodec::RegisterCodecVfs();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr owned(db);
  if (!key.empty()) sqlcodec::Key(db, key.data(), static_cast<int>(key.size()));
  return owned;
}

using Row = std::pair<int64_t, std::optional<std::string>>;

// Every row of `sql` (an integer column and a text column); the SQLite code of the end.
inline int ReadRows(sqlite3* db, const char* sql, std::vector<Row>& rows) {
  rows.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    rows.emplace_back(sqlite3_column_int64(stmt, 0),
                      text ? std::optional<std::string>(std::string(
                                 text, sqlite3_column_bytes(stmt, 1)))
                           : std::nullopt);
  }
  sqlite3_finalize(stmt);
  return rc;
}

inline std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return result;
}

inline int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

inline bool StartsWithSQLiteMagic(const std::string& bytes) {
  return bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
}

}  // namespace sqlite_test
