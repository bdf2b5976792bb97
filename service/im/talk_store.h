// The IM gateway's one-to-one messages in SQLite: every accepted message once per sender and
// client message id, the messages and read receipts waiting for their receiver's next login,
// and the black and mute flags one account keeps on another. Used on the listener's thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "service/sqlite_db.h"

namespace talvo::service {

struct FlagRow {
  std::int64_t peer = 0;
  bool black = false;
  bool mute = false;
};

struct WaitingReceipt {
  std::string talk_id;  // the reader
  std::int64_t time = 0;
};

class TalkStore {
 public:
  enum class Flag { kBlack, kMute };

  // An empty path keeps everything in memory.
  explicit TalkStore(const std::filesystem::path& path);

  // The server time of the sender's message of that client id, when it was accepted before.
  std::optional<std::int64_t> FindSent(std::int64_t from_uid, const std::string& client_msg_id);
  // Keeps the message (with its server time in it); `waits` keeps it for the receiver's next
  // login too.
  void Add(std::int64_t from_uid, std::int64_t to_uid, const Json::Value& msg, bool waits);
  // The highest server time given so far (0 when none).
  std::int64_t LastTime();
  // Up to `limit` of the messages waiting for the account, oldest first; they wait no more.
  std::vector<Json::Value> TakeWaiting(std::int64_t uid, int limit, bool* more);
  // Up to `limit` of the account's messages (sent or received) after `since`, oldest first.
  std::vector<Json::Value> Roam(std::int64_t uid, std::int64_t since, int limit, bool* more);

  // A receipt for `uid` from the reader `talk_id` up to `time`; a later one replaces it.
  void KeepReceipt(std::int64_t uid, const std::string& talk_id, std::int64_t time);
  std::vector<WaitingReceipt> TakeReceipts(std::int64_t uid);

  void SetFlag(std::int64_t owner, std::int64_t peer, Flag flag, bool on);
  bool HasFlag(std::int64_t owner, std::int64_t peer, Flag flag);
  // The peers on whom the owner keeps a flag that is set.
  std::vector<FlagRow> Flags(std::int64_t owner);
  // The accounts the account has exchanged messages with.
  std::vector<std::int64_t> Peers(std::int64_t uid);

 private:
  std::vector<Json::Value> ReadMessages(SqliteStatement& statement, int limit, bool* more);

  SqliteDb db_;
};

}  // namespace talvo::service
