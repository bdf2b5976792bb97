/*
 * Stores each accepted message once as JSON text, and tracks delivery through rows that hold only
 * the message's seq. Add writes a message together with its delivery rows; Unconfirmed turns an
 * account's waiting rows into rows of the client that asks, then reads them a page at a time;
 * Confirm deletes them once that client has the messages. The messages themselves are never
 * deleted here, so Roam and Peers work from the full history whatever was confirmed. Receipts and
 * flags live in tables of their own, and the steps that must stand or fall together share a
 * transaction.
 */
#include "service/im/talk_store.h"

#include <json/json.h>

#include <memory>

#include "platform/nim/protocol/im_talk_protocol.h"
#include "service/json_params.h"

namespace talvo::service {

namespace {

// The empty indentation puts the JSON on one line without padding, and ReadPage measures this
// stored text against its byte bound.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

// Text that does not parse becomes a null value, so one bad row gives a null entry in a page
// instead of ending the read.
Json::Value Parse(const std::string& text) {
  std::optional<Json::Value> value = ParseJson(text);
  return value ? std::move(*value) : Json::Value();
}

// What a message's text grows by in an answer: the delivery's "feature" and the comma.
constexpr std::size_t kPageEntryBytes = 16;

// A column name cannot be bound as a parameter, so the flag queries splice it into their SQL; it
// comes only from these two literals.
const char* Column(TalkStore::Flag flag) {
  return flag == TalkStore::Flag::kBlack ? "black" : "mute";
}

}  // namespace

TalkStore::TalkStore(const std::filesystem::path& path)
    : db_(path.empty() ? std::filesystem::path(":memory:") : path) {
  // Messages come one by one and each is answered after its commit: in WAL mode NORMAL keeps
  // the file whole through a crash of the service and spares a disk flush per message.
  db_.Exec("PRAGMA synchronous=NORMAL");
  // seq is the table's rowid, which SQLite assigns as the highest one plus one, and the other
  // tables refer to messages by it. The UNIQUE pair lets a sender use a client message id only
  // once, and also serves as FindSent's index.
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS talk_messages (seq INTEGER PRIMARY KEY, from_uid INTEGER, "
      "to_uid INTEGER, client_msg_id TEXT, time INTEGER, json TEXT, "
      "UNIQUE (from_uid, client_msg_id));"
      "CREATE INDEX IF NOT EXISTS talk_by_to ON talk_messages (to_uid, time);"
      "CREATE INDEX IF NOT EXISTS talk_by_from ON talk_messages (from_uid, time);"
      "CREATE TABLE IF NOT EXISTS talk_waiting (uid INTEGER, seq INTEGER, PRIMARY KEY (uid, seq));"
      "CREATE TABLE IF NOT EXISTS talk_unconfirmed (uid INTEGER, client INTEGER, seq INTEGER, "
      "PRIMARY KEY (uid, client, seq));"
      "CREATE TABLE IF NOT EXISTS talk_receipts (uid INTEGER, talk_id TEXT, time INTEGER, "
      "PRIMARY KEY (uid, talk_id));"
      "CREATE TABLE IF NOT EXISTS talk_flags (owner INTEGER, peer INTEGER, black INTEGER "
      "DEFAULT 0, mute INTEGER DEFAULT 0, PRIMARY KEY (owner, peer));");
}

std::optional<std::int64_t> TalkStore::FindSent(std::int64_t from_uid,
                                                const std::string& client_msg_id) {
  auto statement =
      db_.Prepare("SELECT time FROM talk_messages WHERE from_uid = ?1 AND client_msg_id = ?2");
  statement.BindAll(from_uid, client_msg_id);
  if (!statement.Step()) return std::nullopt;
  return statement.Int(0);
}

// The subqueries find the new message as max(seq), which holds because the insert comes first in
// the same transaction. With 41 as the highest seq, the message gets 42 and so do its waiting and
// unconfirmed rows.
void TalkStore::Add(std::int64_t from_uid, std::int64_t to_uid, const Json::Value& msg,
                    bool waits, const std::vector<int>& clients) {
  SqliteTransaction transaction(db_);
  auto insert = db_.Prepare(
      "INSERT INTO talk_messages (from_uid, to_uid, client_msg_id, time, json) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.BindAll(from_uid, to_uid, msg[im_talk::kMsgClientId].asString(),
                 static_cast<std::int64_t>(msg[im_talk::kMsgTime].asInt64()), Compact(msg));
  insert.Run();
  if (waits) {
    auto wait = db_.Prepare(
        "INSERT INTO talk_waiting (uid, seq) VALUES (?1, (SELECT max(seq) FROM talk_messages))");
    wait.BindAll(to_uid);
    wait.Run();
  }
  // A client type listed twice still gets one row: the primary key is (uid, client, seq) and OR
  // IGNORE drops the repeat.
  for (int client : clients) {
    auto keep = db_.Prepare(
        "INSERT OR IGNORE INTO talk_unconfirmed (uid, client, seq) "
        "VALUES (?1, ?2, (SELECT max(seq) FROM talk_messages))");
    keep.BindAll(to_uid, client);
    keep.Run();
  }
  transaction.Commit();
}

std::int64_t TalkStore::LastTime() {
  // An aggregate without GROUP BY gives one row even on an empty table, where max is NULL and
  // coalesce makes it 0.
  auto statement = db_.Prepare("SELECT coalesce(max(time), 0) FROM talk_messages");
  statement.Step();
  return statement.Int(0);
}

// Column 0 of the statement must be the message text. `more` is set only when another row that
// could be sent is left, so a result of exactly `limit` rows reports false. With max_bytes 1000
// and texts of 484, 484 and 100 bytes, the first two count 500 each and fill the page; the third
// would make 1116, so it stays behind and `more` is true.
std::vector<Json::Value> TalkStore::ReadPage(SqliteStatement& statement, const Page& page,
                                             bool* more) {
  std::vector<Json::Value> messages;
  std::size_t bytes = 0;
  *more = false;
  while (statement.Step()) {
    const std::string text = statement.Text(0);
    const std::size_t size = text.size() + kPageEntryBytes;
    if (size > page.max_bytes) {
      // Kept before messages were measured as the link carries them: it fits no frame, and
      // sending it would end the link every time. Passed over.
      continue;
    }
    // Tested after the size check above, so an oversized row neither uses up the limit nor sets
    // `more`.
    if (static_cast<int>(messages.size()) == page.limit ||
        (!messages.empty() && bytes + size > page.max_bytes)) {
      *more = true;
      break;
    }
    bytes += size;
    messages.push_back(Parse(text));
  }
  return messages;
}

std::vector<Json::Value> TalkStore::Unconfirmed(std::int64_t uid, int client, std::int64_t after,
                                                const Page& page, bool* more) {
  // Sequence numbers rise with the server time, so the oldest first is the lowest first.
  SqliteTransaction transaction(db_);
  {
    // The copy must precede the delete, as it reads the rows the delete removes. After both,
    // another client of the account finds nothing waiting.
    auto take = db_.Prepare(
        "INSERT OR IGNORE INTO talk_unconfirmed (uid, client, seq) "
        "SELECT uid, ?2, seq FROM talk_waiting WHERE uid = ?1");
    take.BindAll(uid, client);
    take.Run();
    auto remove = db_.Prepare("DELETE FROM talk_waiting WHERE uid = ?1");
    remove.BindAll(uid);
    remove.Run();
  }
  std::vector<Json::Value> messages;
  {
    // ReadPage may stop in the middle of the result, so the block ends the statement's life before
    // the commit.
    auto statement = db_.Prepare(
        "SELECT m.json FROM talk_unconfirmed u JOIN talk_messages m ON m.seq = u.seq "
        "WHERE u.uid = ?1 AND u.client = ?2 AND m.time > ?3 ORDER BY u.seq");
    statement.BindAll(uid, client, after);
    messages = ReadPage(statement, page, more);
  }
  transaction.Commit();
  return messages;
}

// The client names messages by server time, so the subquery maps each time to the seqs of messages
// sent to this account. A time that matches nothing deletes nothing, and other clients' rows stay.
void TalkStore::Confirm(std::int64_t uid, int client, const std::vector<std::int64_t>& times) {
  SqliteTransaction transaction(db_);
  auto remove = db_.Prepare(
      "DELETE FROM talk_unconfirmed WHERE uid = ?1 AND client = ?2 AND seq IN "
      "(SELECT seq FROM talk_messages WHERE to_uid = ?1 AND time = ?3)");
  for (std::int64_t time : times) {
    remove.BindAll(uid, client, time);
    remove.Run();
    // Makes the one prepared statement ready for the next time's values.
    remove.Reset();
  }
  transaction.Commit();
}

// Reads the history without touching delivery rows. `since` itself is excluded, and seq settles
// the order of messages with equal times.
std::vector<Json::Value> TalkStore::Roam(std::int64_t uid, std::int64_t since, const Page& page,
                                         bool* more) {
  auto statement = db_.Prepare(
      "SELECT json FROM talk_messages WHERE (from_uid = ?1 OR to_uid = ?1) AND time > ?2 "
      "ORDER BY time, seq");
  statement.BindAll(uid, since);
  return ReadPage(statement, page, more);
}

// In the update, the bare `time` is the stored value and excluded.time the new one, so a late,
// older receipt cannot move it back: 500 stored and 300 arriving leaves 500.
void TalkStore::KeepReceipt(std::int64_t uid, const std::string& talk_id, std::int64_t time) {
  auto statement = db_.Prepare(
      "INSERT INTO talk_receipts (uid, talk_id, time) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (uid, talk_id) DO UPDATE SET time = max(time, excluded.time)");
  statement.BindAll(uid, talk_id, time);
  statement.Run();
}

// Reading and deleting share a transaction, so a receipt is handed out once; afterwards the
// returned list is its only copy.
std::vector<WaitingReceipt> TalkStore::TakeReceipts(std::int64_t uid) {
  SqliteTransaction transaction(db_);
  std::vector<WaitingReceipt> receipts;
  {
    auto statement =
        db_.Prepare("SELECT talk_id, time FROM talk_receipts WHERE uid = ?1 ORDER BY time");
    statement.BindAll(uid);
    while (statement.Step()) receipts.push_back({statement.Text(0), statement.Int(1)});
  }
  auto remove = db_.Prepare("DELETE FROM talk_receipts WHERE uid = ?1");
  remove.BindAll(uid);
  remove.Run();
  transaction.Commit();
  return receipts;
}

// Only the named column is written: the other keeps its value in an existing row and defaults to 0
// in a new one. Switching a flag off leaves the row with a 0, which is why Flags filters on the
// values.
void TalkStore::SetFlag(std::int64_t owner, std::int64_t peer, Flag flag, bool on) {
  const std::string column = Column(flag);
  auto statement = db_.Prepare("INSERT INTO talk_flags (owner, peer, " + column +
                               ") VALUES (?1, ?2, ?3) ON CONFLICT (owner, peer) DO UPDATE SET " +
                               column + " = excluded." + column);
  statement.BindAll(owner, peer, on ? 1 : 0);
  statement.Run();
}

bool TalkStore::HasFlag(std::int64_t owner, std::int64_t peer, Flag flag) {
  auto statement = db_.Prepare(std::string("SELECT ") + Column(flag) +
                               " FROM talk_flags WHERE owner = ?1 AND peer = ?2");
  statement.BindAll(owner, peer);
  return statement.Step() && statement.Int(0) != 0;
}

std::vector<FlagRow> TalkStore::Flags(std::int64_t owner) {
  std::vector<FlagRow> rows;
  auto statement = db_.Prepare(
      "SELECT peer, black, mute FROM talk_flags WHERE owner = ?1 AND (black OR mute) ORDER BY peer");
  statement.BindAll(owner);
  while (statement.Step()) rows.push_back({statement.Int(0), statement.Int(1) != 0, statement.Int(2) != 0});
  return rows;
}

// UNION drops duplicates, so a peer written to and heard from appears once. The loop leaves out
// the account itself, which a message to oneself would bring in.
std::vector<std::int64_t> TalkStore::Peers(std::int64_t uid) {
  std::vector<std::int64_t> peers;
  auto statement = db_.Prepare(
      "SELECT to_uid FROM talk_messages WHERE from_uid = ?1 UNION "
      "SELECT from_uid FROM talk_messages WHERE to_uid = ?1");
  statement.BindAll(uid);
  while (statement.Step()) {
    if (statement.Int(0) != uid) peers.push_back(statement.Int(0));
  }
  return peers;
}

}  // namespace talvo::service
