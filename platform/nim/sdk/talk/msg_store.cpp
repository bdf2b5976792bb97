#include "platform/nim/sdk/talk/msg_store.h"

#include <sqlite3.h>

#include <map>
#include <utility>

#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/link/sdk_log.h"
#include "platform/sqlcodec/codec.h"

namespace nim_sdk {

namespace {

namespace talk = im_talk;

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS messages (client_msg_id TEXT PRIMARY KEY, session_id TEXT NOT "
    "NULL, time INTEGER NOT NULL, status INTEGER NOT NULL, json TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS messages_by_session ON messages (session_id, time);"
    "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, type INTEGER NOT NULL, unread "
    "INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL DEFAULT 0, last_msg_id TEXT);"
    "CREATE TABLE IF NOT EXISTS receipts (session_id TEXT PRIMARY KEY, read_by_peer INTEGER NOT "
    "NULL DEFAULT 0, sent INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS sync (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS user_data (kind TEXT NOT NULL, id TEXT NOT NULL, json TEXT NOT "
    "NULL, PRIMARY KEY (kind, id));";
constexpr char kSyncPointKey[] = "messages";
// The user-data kinds a login has synced (a kind synced empty has no other row).
constexpr char kSyncedKinds[] = "synced";

}  // namespace

// The store's statements, prepared once per connection (a batch runs the same few thousands of
// times).
struct MsgStore::StatementCache {
  std::map<const char*, sqlite3_stmt*> prepared;
  ~StatementCache() {
    for (auto& [sql, stmt] : prepared) sqlite3_finalize(stmt);
  }
};

namespace {

// One use of a cached statement; errors are logged and read as "no row".
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, std::map<const char*, sqlite3_stmt*>& cache) : db_(db) {
    auto found = cache.find(sql);
    if (found != cache.end()) {
      stmt_ = found->second;
      return;
    }
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      SdkLog(std::string("message store: ") + sqlite3_errmsg(db));
      stmt_ = nullptr;
      return;
    }
    cache[sql] = stmt_;
  }
  ~Statement() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  template <typename... Args>
  Statement& Bind(const Args&... args) {
    int index = 1;
    (BindOne(index++, args), ...);
    return *this;
  }
  bool Step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) SdkLog(std::string("message store: ") + sqlite3_errmsg(db_));
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  void BindOne(int index, const std::string& value) {
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT);
  }
  void BindOne(int index, const char* value) { BindOne(index, std::string(value)); }
  void BindOne(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  }
  void BindOne(int index, int value) { BindOne(index, static_cast<std::int64_t>(value)); }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The stored message with its current status and time.
Json::Value MessageOf(const Statement& row, int json_column, int status_column, int time_column) {
  Json::Value msg = nim_common::ParseJsonObject(row.Text(json_column));
  msg[talk::kMsgLogStatus] = static_cast<int>(row.Int(status_column));
  msg[talk::kMsgTime] = Json::Int64(row.Int(time_column));
  return msg;
}

}  // namespace

MsgStore::MsgStore() = default;
MsgStore::~MsgStore() { Close(); }

bool MsgStore::Open(const std::string& path, const std::string& key) {
  Close();
  std::string error;
  if (OpenFile(path, key, &error)) {
    path_ = path;
    return true;
  }
  SdkLog("the message store " + path + " cannot be read (" + error +
         "); it is left as it is and this run keeps its messages in memory");
  Close();
  std::string ignored;
  OpenFile(":memory:", "", &ignored);
  path_ = path;  // stands for that file for the rest of the run
  return false;
}

bool MsgStore::OpenFile(const std::string& path, const std::string& key, std::string* error) {
  sqlcodec::RegisterCodecVfs();
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (!key.empty() && sqlcodec::Key(db_, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
    *error = "the key is refused";
    return false;
  }
  // Reading the schema proves the file and the key; only then is anything written.
  return Exec("SELECT count(*) FROM sqlite_master", error) && CreateSchema(error);
}

bool MsgStore::CreateSchema(std::string* error) { return Exec(kSchema, error); }

std::map<const char*, sqlite3_stmt*>& MsgStore::Cache() {
  if (!cache_) cache_ = std::make_unique<StatementCache>();
  return cache_->prepared;
}

void MsgStore::Close() {
  if (!db_) return;
  Commit();
  cache_.reset();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
}

bool MsgStore::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  const std::string text = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  if (error) *error = text;
  else SdkLog("message store: " + text);
  return false;
}

void MsgStore::Begin() {
  if (in_transaction_ || !db_) return;
  in_transaction_ = Exec("BEGIN IMMEDIATE");
}

bool MsgStore::Commit() {
  if (!in_transaction_) return true;
  in_transaction_ = false;
  if (Exec("COMMIT")) return true;
  Exec("ROLLBACK");
  return false;
}

// ---- Messages ---------------------------------------------------------------------------------

bool MsgStore::AddMessage(const Json::Value& msg) {
  if (!db_) return false;
  Begin();
  Statement insert(db_,
                   "INSERT OR IGNORE INTO messages (client_msg_id, session_id, time, status, json) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)", Cache());
  insert.Bind(msg[talk::kMsgClientId].asString(), msg[talk::kMsgTalkId].asString(),
              static_cast<std::int64_t>(msg[talk::kMsgTime].asInt64()),
              msg[talk::kMsgLogStatus].asInt(), nim_common::CompactJson(msg));
  insert.Run();
  return sqlite3_changes(db_) > 0;
}

std::optional<Json::Value> MsgStore::FindMessage(const std::string& client_msg_id) {
  if (!db_) return std::nullopt;
  Statement query(db_, "SELECT json, status, time FROM messages WHERE client_msg_id = ?1", Cache());
  query.Bind(client_msg_id);
  if (!query.Step()) return std::nullopt;
  return MessageOf(query, 0, 1, 2);
}

std::vector<Json::Value> MsgStore::FindMessages(const std::vector<std::string>& client_msg_ids) {
  std::vector<Json::Value> found;
  if (!db_ || client_msg_ids.empty()) return found;
  // The ids go in as one JSON array: one cached statement for any number of them.
  Json::Value ids(Json::arrayValue);
  for (const std::string& id : client_msg_ids) ids.append(id);
  Statement query(db_,
                  "SELECT json, status, time FROM messages WHERE client_msg_id IN "
                  "(SELECT value FROM json_each(?1))", Cache());
  query.Bind(nim_common::CompactJson(ids));
  while (query.Step()) found.push_back(MessageOf(query, 0, 1, 2));
  return found;
}

void MsgStore::SetStatus(const std::string& client_msg_id, int status, std::int64_t time) {
  if (!db_) return;
  Begin();
  Statement update(db_,
                   "UPDATE messages SET status = ?2, time = CASE WHEN ?3 > 0 THEN ?3 ELSE time END "
                   "WHERE client_msg_id = ?1", Cache());
  update.Bind(client_msg_id, status, time);
  update.Run();
}

std::vector<Json::Value> MsgStore::QueryMessages(const std::string& session_id, int limit,
                                                 std::int64_t anchor_time) {
  std::vector<Json::Value> messages;
  if (!db_ || limit <= 0) return messages;
  // The bound on time is one range of the session's index: written as "?2 = 0 OR time < ?2" it
  // made SQLite walk down from the newest message to the anchor, a page deep in a long log
  // costing as much as the whole log above it.
  Statement query(db_,
                  "SELECT json, status, time FROM messages WHERE session_id = ?1 AND time < "
                  "(CASE WHEN ?2 = 0 THEN 9223372036854775807 ELSE ?2 END) "
                  "ORDER BY time DESC, rowid DESC LIMIT ?3", Cache());
  query.Bind(session_id, anchor_time, limit);
  while (query.Step()) messages.push_back(MessageOf(query, 0, 1, 2));
  return messages;
}

bool MsgStore::DeleteMessage(const std::string& client_msg_id) {
  if (!db_) return false;
  Begin();
  Statement remove(db_, "DELETE FROM messages WHERE client_msg_id = ?1", Cache());
  remove.Bind(client_msg_id).Run();
  return sqlite3_changes(db_) > 0;
}

int MsgStore::ChangeStatuses(const std::string& session_id, int from, int to,
                             std::int64_t up_to) {
  if (!db_) return 0;
  Begin();
  Statement update(db_,
                   "UPDATE messages SET status = ?3 WHERE session_id = ?1 AND status = ?2 AND "
                   "time <= ?4", Cache());
  update.Bind(session_id, from, to, up_to).Run();
  return sqlite3_changes(db_);
}

void MsgStore::MarkAllRead() {
  if (!db_) return;
  Begin();
  Statement update(db_, "UPDATE messages SET status = ?2 WHERE status = ?1", Cache());
  update.Bind(static_cast<int>(kNIMMsgLogStatusUnread), static_cast<int>(kNIMMsgLogStatusRead))
      .Run();
}

// ---- Sessions ---------------------------------------------------------------------------------

SessionRow MsgStore::TouchSession(const Json::Value& msg, bool unread) {
  const std::string id = msg[talk::kMsgTalkId].asString();
  BumpSession(msg, unread);
  std::optional<SessionRow> row = FindSession(id);
  if (row) return *row;
  SessionRow fallback{id, msg[talk::kMsgToType].asInt(), unread ? 1 : 0,
                      msg[talk::kMsgTime].asInt64(), msg};
  return fallback;
}

void MsgStore::BumpSession(const Json::Value& msg, bool unread) { BumpSessionBy(msg, unread ? 1 : 0); }

void MsgStore::BumpSessions(const std::vector<Bump>& page) {
  // Each session's unread added up, and its last message: the newest, the later of equal times
  // (each in turn would take a message not older than the last).
  std::map<std::string, std::pair<const Json::Value*, int>> sessions;
  for (const Bump& bump : page) {
    auto& [last, unread] = sessions[(*bump.msg)[talk::kMsgTalkId].asString()];
    if (!last || (*bump.msg)[talk::kMsgTime].asInt64() >= (*last)[talk::kMsgTime].asInt64()) last = bump.msg;
    unread += bump.unread ? 1 : 0;
  }
  for (const auto& [id, session] : sessions) BumpSessionBy(*session.first, session.second);
}

void MsgStore::BumpSessionBy(const Json::Value& msg, int unread) {
  const std::string id = msg[talk::kMsgTalkId].asString();
  if (db_) {
    Begin();
    Statement upsert(
        db_,
        "INSERT INTO sessions (id, type, unread, time, last_msg_id) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (id) DO UPDATE SET unread = unread + excluded.unread, "
        "last_msg_id = CASE WHEN excluded.time >= time THEN excluded.last_msg_id ELSE last_msg_id END, "
        "time = max(time, excluded.time)",
        Cache());
    upsert.Bind(id, msg[talk::kMsgToType].asInt(), unread,
                static_cast<std::int64_t>(msg[talk::kMsgTime].asInt64()),
                msg[talk::kMsgClientId].asString());
    upsert.Run();
  }
}

std::optional<SessionRow> MsgStore::RefreshSession(const std::string& id) {
  if (!db_) return std::nullopt;
  Begin();
  Statement update(db_,
                   "UPDATE sessions SET last_msg_id = (SELECT client_msg_id FROM messages WHERE "
                   "session_id = ?1 ORDER BY time DESC, rowid DESC LIMIT 1) WHERE id = ?1", Cache());
  update.Bind(id).Run();
  return FindSession(id);
}

std::optional<SessionRow> MsgStore::FindSession(const std::string& id) {
  if (!db_) return std::nullopt;
  Statement query(db_,
                  "SELECT s.id, s.type, s.unread, s.time, m.json, m.status, m.time FROM sessions s "
                  "LEFT JOIN messages m ON m.client_msg_id = s.last_msg_id WHERE s.id = ?1", Cache());
  query.Bind(id);
  if (!query.Step()) return std::nullopt;
  SessionRow row{query.Text(0), static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2)),
                 query.Int(3), Json::Value()};
  if (!query.Text(4).empty()) row.last_msg = MessageOf(query, 4, 5, 6);
  return row;
}

std::vector<SessionRow> MsgStore::Sessions() {
  std::vector<SessionRow> rows;
  if (!db_) return rows;
  Statement query(db_,
                  "SELECT s.id, s.type, s.unread, s.time, m.json, m.status, m.time FROM sessions s "
                  "LEFT JOIN messages m ON m.client_msg_id = s.last_msg_id ORDER BY s.time DESC", Cache());
  while (query.Step()) {
    SessionRow row{query.Text(0), static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2)),
                   query.Int(3), Json::Value()};
    if (!query.Text(4).empty()) row.last_msg = MessageOf(query, 4, 5, 6);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool MsgStore::DeleteSession(const std::string& id) {
  if (!db_) return false;
  Begin();
  Statement remove(db_, "DELETE FROM sessions WHERE id = ?1", Cache());
  remove.Bind(id).Run();
  return sqlite3_changes(db_) > 0;
}

bool MsgStore::SetUnreadZero(const std::string& id) {
  if (!db_) return false;
  Begin();
  Statement update(db_, "UPDATE sessions SET unread = 0 WHERE id = ?1", Cache());
  update.Bind(id).Run();
  const bool found = sqlite3_changes(db_) > 0;
  ChangeStatuses(id, kNIMMsgLogStatusUnread, kNIMMsgLogStatusRead, INT64_MAX);
  return found;
}

void MsgStore::ResetAllUnread() {
  if (!db_) return;
  Begin();
  Exec("UPDATE sessions SET unread = 0");
}

int MsgStore::TotalUnread() {
  if (!db_) return 0;
  Statement query(db_, "SELECT coalesce(sum(unread), 0) FROM sessions", Cache());
  return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

// ---- Receipts and the sync point --------------------------------------------------------------

ReceiptTimes MsgStore::Receipts(const std::string& session_id) {
  if (!db_) return {};
  Statement query(db_, "SELECT read_by_peer, sent FROM receipts WHERE session_id = ?1", Cache());
  query.Bind(session_id);
  if (!query.Step()) return {};
  return {query.Int(0), query.Int(1)};
}

std::vector<std::pair<std::string, ReceiptTimes>> MsgStore::AllReceipts() {
  std::vector<std::pair<std::string, ReceiptTimes>> all;
  if (!db_) return all;
  Statement query(db_, "SELECT session_id, read_by_peer, sent FROM receipts", Cache());
  while (query.Step()) all.push_back({query.Text(0), {query.Int(1), query.Int(2)}});
  return all;
}

void MsgStore::SetReceiptReadByPeer(const std::string& session_id, std::int64_t time) {
  if (!db_) return;
  Begin();
  Statement upsert(db_,
                   "INSERT INTO receipts (session_id, read_by_peer) VALUES (?1, ?2) ON CONFLICT "
                   "(session_id) DO UPDATE SET read_by_peer = max(read_by_peer, excluded.read_by_peer)", Cache());
  upsert.Bind(session_id, time).Run();
}

void MsgStore::SetReceiptSent(const std::string& session_id, std::int64_t time) {
  if (!db_) return;
  Begin();
  Statement upsert(db_,
                   "INSERT INTO receipts (session_id, sent) VALUES (?1, ?2) ON CONFLICT "
                   "(session_id) DO UPDATE SET sent = max(sent, excluded.sent)", Cache());
  upsert.Bind(session_id, time).Run();
}

std::int64_t MsgStore::SyncPoint() {
  if (!db_) return 0;
  Statement query(db_, "SELECT value FROM sync WHERE key = ?1", Cache());
  query.Bind(kSyncPointKey);
  return query.Step() ? query.Int(0) : 0;
}

void MsgStore::AdvanceSyncPoint(std::int64_t time) {
  if (!db_) return;
  Begin();
  Statement upsert(db_,
                   "INSERT INTO sync (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET "
                   "value = max(value, excluded.value)", Cache());
  upsert.Bind(kSyncPointKey, time).Run();
}

// ---- Users ------------------------------------------------------------------------------------

void MsgStore::PutUserData(const std::string& kind, const std::string& id, const Json::Value& data) {
  if (!db_) return;
  Begin();
  Statement put(db_, "INSERT OR REPLACE INTO user_data (kind, id, json) VALUES (?1, ?2, ?3)", Cache());
  put.Bind(kind, id, nim_common::CompactJson(data));
  put.Run();
}

void MsgStore::DeleteUserData(const std::string& kind, const std::string& id) {
  if (!db_) return;
  Begin();
  Statement erase(db_, "DELETE FROM user_data WHERE kind = ?1 AND id = ?2", Cache());
  erase.Bind(kind, id);
  erase.Run();
}

void MsgStore::ReplaceUserData(const std::string& kind, const std::map<std::string, Json::Value>& all) {
  if (!db_) return;
  Begin();
  {
    Statement erase(db_, "DELETE FROM user_data WHERE kind = ?1", Cache());
    erase.Bind(kind);
    erase.Run();
  }
  for (const auto& [id, data] : all) PutUserData(kind, id, data);
  // An empty list is a list too: the kind counts as synced.
  PutUserData(kSyncedKinds, kind, Json::Value(true));
}

bool MsgStore::UserDataSynced(const std::string& kind) {
  if (!db_) return false;
  Statement synced(db_, "SELECT 1 FROM user_data WHERE kind = ?1 AND id = ?2", Cache());
  synced.Bind(std::string(kSyncedKinds), kind);
  return synced.Step();
}

std::map<std::string, Json::Value> MsgStore::UserData(const std::string& kind) {
  std::map<std::string, Json::Value> all;
  if (!db_) return all;
  Statement query(db_, "SELECT id, json FROM user_data WHERE kind = ?1", Cache());
  query.Bind(kind);
  while (query.Step()) all[query.Text(0)] = nim_common::ParseJsonObject(query.Text(1));
  return all;
}

}  // namespace nim_sdk
