// The account's message store: one SQLite file in the account's folder, encrypted page by page
// under the client configuration's "db_encrypt_key" (platform/sqlcodec). It keeps the messages
// (once per client message id, by session and time), the recent sessions with their unread
// counts, the read receipts both ways, the sync point (the latest server time seen), and the
// users' data the logins sync: name cards, friends, the mute and black lists, teams.
//
// Used on the SDK's thread only. Writes open a transaction that lasts until Commit(), so a
// burst of changes (a batch of offline messages, the frames of one turn of the loop) is written
// at once. A file that cannot be read (damaged, another key) is logged and left as it is; the
// store then keeps this run's messages in memory.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace nim_sdk {

struct SessionRow {
  std::string id;
  int type = 0;
  int unread = 0;
  std::int64_t time = 0;
  Json::Value last_msg;  // null when the session has no message left
};

struct ReceiptTimes {
  std::int64_t read_by_peer = 0;  // the peer has read our messages up to this time
  std::int64_t sent = 0;          // we told the peer we read his up to this time
};

class MsgStore {
 public:
  MsgStore();
  ~MsgStore();
  MsgStore(const MsgStore&) = delete;
  MsgStore& operator=(const MsgStore&) = delete;

  // Opens (or creates) the file under `key` (empty: plain); false when the file cannot be used:
  // the store is open in memory then.
  bool Open(const std::string& path, const std::string& key);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // The file asked for (also when it could not be used).
  const std::string& path() const { return path_; }

  // ---- Messages (each a message JSON object with "client_msg_id", "talk_id", "time",
  // "log_status") ----------------------------------------------------------------------------
  // False when the client message id is there already (nothing changes then).
  bool AddMessage(const Json::Value& msg);
  std::optional<Json::Value> FindMessage(const std::string& client_msg_id);
  // The messages of these client ids that the store holds, in one query, in no particular
  // order; each once (an id asked twice included), none for an id it does not hold.
  std::vector<Json::Value> FindMessages(const std::vector<std::string>& client_msg_ids);
  // Sets the status, and the time when it is not 0.
  void SetStatus(const std::string& client_msg_id, int status, std::int64_t time = 0);
  // The session's messages older than `anchor_time` (0: from the newest), newest first.
  std::vector<Json::Value> QueryMessages(const std::string& session_id, int limit,
                                         std::int64_t anchor_time);
  bool DeleteMessage(const std::string& client_msg_id);
  // Sets `to` on the session's messages whose status is `from` and time at most `up_to`.
  int ChangeStatuses(const std::string& session_id, int from, int to, std::int64_t up_to);
  // Every received unread message becomes read.
  void MarkAllRead();

  // ---- Sessions ------------------------------------------------------------------------------
  // The session of the message, with the message as its last when it is not older than the
  // last one; `unread` adds one to its unread count.
  SessionRow TouchSession(const Json::Value& msg, bool unread);
  // The same without reading the session back (a batch reads each session once at its end).
  void BumpSession(const Json::Value& msg, bool unread);
  // A page of messages on their sessions at once, as BumpSession of each in turn would leave
  // them: one write per session.
  struct Bump {
    const Json::Value* msg;
    bool unread;
  };
  void BumpSessions(const std::vector<Bump>& page);
  // The session's last message after one was deleted or changed.
  std::optional<SessionRow> RefreshSession(const std::string& id);
  std::optional<SessionRow> FindSession(const std::string& id);
  std::vector<SessionRow> Sessions();
  bool DeleteSession(const std::string& id);
  bool SetUnreadZero(const std::string& id);
  void ResetAllUnread();
  int TotalUnread();

  // ---- Receipts and the sync point -----------------------------------------------------------
  ReceiptTimes Receipts(const std::string& session_id);
  std::vector<std::pair<std::string, ReceiptTimes>> AllReceipts();
  void SetReceiptReadByPeer(const std::string& session_id, std::int64_t time);
  void SetReceiptSent(const std::string& session_id, std::int64_t time);
  std::int64_t SyncPoint();
  void AdvanceSyncPoint(std::int64_t time);

  // ---- Users: JSON objects by kind ("card", "friend", "relation", "team") and id ------------
  void PutUserData(const std::string& kind, const std::string& id, const Json::Value& data);
  void DeleteUserData(const std::string& kind, const std::string& id);
  // The kind's whole list as a login synced it.
  void ReplaceUserData(const std::string& kind, const std::map<std::string, Json::Value>& all);
  // Whether a login has synced the kind's whole list (ReplaceUserData) into this store.
  bool UserDataSynced(const std::string& kind);
  // Every object of the kind, by id.
  std::map<std::string, Json::Value> UserData(const std::string& kind);

  // Ends the burst: writes what changed since the last commit; false when that failed (and
  // what changed is undone).
  bool Commit();
  bool InTransaction() const { return in_transaction_; }

 private:
  bool OpenFile(const std::string& path, const std::string& key, std::string* error);
  bool CreateSchema(std::string* error);
  void Begin();
  bool Exec(const char* sql, std::string* error = nullptr);
  void BumpSessionBy(const Json::Value& msg, int unread);
  struct StatementCache;
  std::map<const char*, sqlite3_stmt*>& Cache();

  sqlite3* db_ = nullptr;
  std::unique_ptr<StatementCache> cache_;
  std::string path_;
  bool in_transaction_ = false;
};

}  // namespace nim_sdk
