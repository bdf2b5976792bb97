// The key entry points: Key and Rekey.
#include "platform/sqlcodec/codec.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/sqlcodec/codec_keys.h"

namespace sqlcodec {
namespace {

constexpr char kMainDatabase[] = "main";

int FileControl(sqlite3* db, int op, FileKeys* keys) {
  const int rc = sqlite3_file_control(db, kMainDatabase, op, keys);
  // Another VFS does not know the request.
  return rc == SQLITE_NOTFOUND ? SQLITE_ERROR : rc;
}

std::optional<DatabaseKey> KeyOf(const void* key, int size) {
  if (size <= 0) return std::nullopt;
  return DeriveDatabaseKey(std::string_view(static_cast<const char*>(key), size));
}

int SetKeys(sqlite3* db, const std::optional<DatabaseKey>& read_key,
            const std::optional<DatabaseKey>& write_key) {
  FileKeys keys{read_key, write_key};
  const int rc = FileControl(db, kFcntlSetKeys, &keys);
  // Pages cached under the old key are stale now.
  if (rc == SQLITE_OK) sqlite3_db_release_memory(db);
  return rc;
}

int QueryInt(sqlite3* db, const char* sql, int* out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      *out = sqlite3_column_int(stmt, 0);
      rc = SQLITE_OK;
    }
  }
  const int finalize_rc = sqlite3_finalize(stmt);
  return rc == SQLITE_OK ? finalize_rc : rc;
}

// Every page is rewritten under the write key in one transaction, while reads and the
// rollback journal keep the read key, so a crash part way rolls back to the old key.
// Spilling the page cache to the file mid-transaction would put new-key pages where later
// reads in the same transaction expect old-key ones, so spilling is off meanwhile.
int RewriteAllPages(sqlite3* db) {
  int cache_spill = 1;
  int rc = QueryInt(db, "PRAGMA cache_spill", &cache_spill);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_exec(db, "PRAGMA cache_spill=0", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
  const std::string restore = "PRAGMA cache_spill=" + std::to_string(cache_spill);
  sqlite3_exec(db, restore.c_str(), nullptr, nullptr, nullptr);
  return rc;
}

}  // namespace

int Key(sqlite3* db, const void* key, int size) {
  if (db == nullptr || size < 0 || (size > 0 && key == nullptr)) return SQLITE_MISUSE;
  const std::optional<DatabaseKey> derived = KeyOf(key, size);
  return SetKeys(db, derived, derived);
}

int Rekey(sqlite3* db, const void* key, int size) {
  if (db == nullptr || size < 0 || (size > 0 && key == nullptr)) return SQLITE_MISUSE;
  FileKeys current;
  int rc = FileControl(db, kFcntlGetKeys, &current);
  if (rc != SQLITE_OK) return rc;
  const std::optional<DatabaseKey> next = KeyOf(key, size);
  // Reading the page count also proves the current key.
  int pages = 0;
  rc = QueryInt(db, "PRAGMA page_count", &pages);
  if (rc != SQLITE_OK) return rc;
  if (pages == 0) return SetKeys(db, next, next);
  rc = SetKeys(db, current.read_key, next);
  if (rc != SQLITE_OK) return rc;
  rc = RewriteAllPages(db);
  if (rc == SQLITE_OK) return SetKeys(db, next, next);
  SetKeys(db, current.read_key, current.read_key);
  return rc;
}

}  // namespace sqlcodec
