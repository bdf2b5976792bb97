// The IM gateway's one-to-one messages in SQLite: every accepted message once per sender and
// client message id; for each receiver's client (account and client type) the messages it has
// not yet confirmed it stored, and for an account none of whose clients was online the
// messages waiting for its next login; read receipts waiting for their reader's peer; the black
// and mute flags one account keeps on another. Used on the listener's thread.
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
  // A page of messages: at most `limit` of them, their stored texts together at most
  // `max_bytes` (a page holds one message at least).
  struct Page {
    int limit = 0;
    std::size_t max_bytes = 0;
  };

  // An empty path keeps everything in memory.
  explicit TalkStore(const std::filesystem::path& path);

  // The server time of the sender's message of that client id, when it was accepted before.
  std::optional<std::int64_t> FindSent(std::int64_t from_uid, const std::string& client_msg_id);
  // Keeps the message (with its server time in it), in one transaction with where it waits:
  // `waits` keeps it for the receiver's next login, `clients` (client types of the receiver's
  // links it is pushed to) for each of them until that client confirms it.
  void Add(std::int64_t from_uid, std::int64_t to_uid, const Json::Value& msg, bool waits,
           const std::vector<int>& clients = {});
  // The highest server time given so far (0 when none).
  std::int64_t LastTime();
  // The receiver's client takes what waits for the account's next login (it waits for that
  // client from now on, not for the account's other clients), then gets its unconfirmed
  // messages after the server time `after`, oldest first: at most `limit` of them and no more
  // than `max_bytes` of their texts together (one at least). They stay until confirmed.
  std::vector<Json::Value> Unconfirmed(std::int64_t uid, int client, std::int64_t after,
                                       const Page& page, bool* more);
  // The client holds the messages of these server times: they wait for it no more.
  void Confirm(std::int64_t uid, int client, const std::vector<std::int64_t>& times);
  // The account's messages (sent or received) after `since`, oldest first, paged as above.
  std::vector<Json::Value> Roam(std::int64_t uid, std::int64_t since, const Page& page,
                                bool* more);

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
  // Reads rows of message texts into a page.
  std::vector<Json::Value> ReadPage(SqliteStatement& statement, const Page& page, bool* more);

  SqliteDb db_;
};

}  // namespace talvo::service
