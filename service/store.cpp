/*
 * Keeps the service's state in SQLite, with one connection for changes and one read-only
 * connection per thread for reads. The changes here run on db_ under mutex_, and its commit hook
 * raises commits_. Readers compare that count with the one they last saw and drop their kept
 * answers when it has moved, so they need no message from the writer. Opening a store creates the
 * tables and seeds them, unless the stored schema version already matches. One-time codes and
 * login tokens are rows that are deleted once they have been matched.
 */
#include "service/store.h"

#include <openssl/rand.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "service/auth.h"
#include "service/protocol.h"
#include "service/seed.h"
#include "service/store_internal.h"

namespace talvo::service {
namespace {

// Raised whenever the demo data changes: a data folder seeded by an older service is seeded
// anew (the demo state is all it holds).
constexpr int kSchemaVersion = 7;

// Run on every open and again after DropAllTables, hence IF NOT EXISTS throughout. That clause
// also means an existing table is left as it is: a changed column reaches an old data folder only
// when kSchemaVersion changes too. The partial index rooms_hot_order serves a query only if its
// WHERE clause implies the index's own condition, so the two have to stay in step.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY, user_id TEXT NOT NULL, mobile TEXT NOT NULL UNIQUE,
  nation_code TEXT NOT NULL DEFAULT '86', password_md5 TEXT NOT NULL,
  token TEXT NOT NULL UNIQUE, access_token TEXT NOT NULL DEFAULT '',
  nickname TEXT NOT NULL DEFAULT '', avatar TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '', birthday TEXT NOT NULL DEFAULT '', sign TEXT NOT NULL DEFAULT '',
  wek_no TEXT NOT NULL DEFAULT '', diamond_vip_level TEXT NOT NULL DEFAULT '0',
  god_id TEXT NOT NULL DEFAULT '', is_auth INTEGER NOT NULL DEFAULT 0,
  is_god INTEGER NOT NULL DEFAULT 0, balance INTEGER NOT NULL DEFAULT 0,
  need_sms INTEGER NOT NULL DEFAULT 0, info_absent INTEGER NOT NULL DEFAULT 0,
  password_absent INTEGER NOT NULL DEFAULT 0, frozen INTEGER NOT NULL DEFAULT 0,
  hobbies TEXT NOT NULL DEFAULT '', position TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS god_categories (
  uid INTEGER NOT NULL REFERENCES users(uid), position INTEGER NOT NULL, cat_logo TEXT NOT NULL,
  cat_id TEXT NOT NULL DEFAULT '', cat_name TEXT NOT NULL DEFAULT '', unit TEXT NOT NULL DEFAULT '',
  property_value TEXT NOT NULL DEFAULT '', score TEXT NOT NULL DEFAULT '',
  memo TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '1',
  cat_level TEXT NOT NULL DEFAULT '', price INTEGER NOT NULL DEFAULT 0,
  origin_price INTEGER NOT NULL DEFAULT 0, unit_count INTEGER NOT NULL DEFAULT 0,
  has_discount INTEGER NOT NULL DEFAULT 0, discount_ratio REAL NOT NULL DEFAULT 1,
  PRIMARY KEY (uid, position));
CREATE TABLE IF NOT EXISTS rooms (
  room_id TEXT PRIMARY KEY, room_no TEXT NOT NULL UNIQUE, chat_room_id INTEGER NOT NULL UNIQUE,
  owner_uid INTEGER NOT NULL REFERENCES users(uid), host_uid INTEGER REFERENCES users(uid),
  title TEXT NOT NULL, tag TEXT NOT NULL DEFAULT '', tag_color TEXT NOT NULL DEFAULT '',
  theme_border TEXT NOT NULL DEFAULT '', city_name TEXT NOT NULL DEFAULT '',
  create_time TEXT NOT NULL DEFAULT '', v_num TEXT NOT NULL DEFAULT '',
  password TEXT NOT NULL DEFAULT '', top_color TEXT NOT NULL DEFAULT '',
  top_title TEXT NOT NULL DEFAULT '', super_manager TEXT NOT NULL DEFAULT '0',
  seat_frame_url TEXT NOT NULL DEFAULT '', background_url TEXT NOT NULL DEFAULT '',
  mixed TEXT NOT NULL DEFAULT '1', total_income TEXT NOT NULL DEFAULT '0',
  templet INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 1,
  people_limit INTEGER NOT NULL DEFAULT 500, online_count INTEGER NOT NULL DEFAULT 0,
  is_top INTEGER NOT NULL DEFAULT 0, host_is_manager INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS room_admins (
  room_id TEXT NOT NULL REFERENCES rooms(room_id), uid INTEGER NOT NULL REFERENCES users(uid),
  PRIMARY KEY (room_id, uid));
CREATE TABLE IF NOT EXISTS room_blacklist (
  room_id TEXT NOT NULL REFERENCES rooms(room_id), uid INTEGER NOT NULL REFERENCES users(uid),
  reason TEXT NOT NULL DEFAULT '', PRIMARY KEY (room_id, uid));
CREATE TABLE IF NOT EXISTS room_hosts (
  room_id TEXT NOT NULL REFERENCES rooms(room_id), uid INTEGER NOT NULL REFERENCES users(uid),
  pending INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (room_id, uid));
CREATE TABLE IF NOT EXISTS collects (
  uid INTEGER NOT NULL REFERENCES users(uid), room_id TEXT NOT NULL REFERENCES rooms(room_id),
  PRIMARY KEY (uid, room_id));
CREATE TABLE IF NOT EXISTS room_tabs (
  id TEXT PRIMARY KEY, template_id TEXT NOT NULL, template_name TEXT NOT NULL,
  order_no TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS gifts (
  id TEXT NOT NULL, free INTEGER NOT NULL, title TEXT NOT NULL, price TEXT NOT NULL,
  sort TEXT NOT NULL, gif_img TEXT NOT NULL, gift_img TEXT NOT NULL, create_time TEXT NOT NULL,
  doublehit_time TEXT NOT NULL, doublethre_time TEXT NOT NULL, is_doublehit TEXT NOT NULL,
  status TEXT NOT NULL, type TEXT NOT NULL, animation_type TEXT NOT NULL,
  animation_url TEXT NOT NULL, is_fullscreen TEXT NOT NULL, is_available TEXT NOT NULL,
  PRIMARY KEY (free, id));
CREATE TABLE IF NOT EXISTS emojis (
  id TEXT PRIMARY KEY, position INTEGER NOT NULL, name TEXT NOT NULL, need_unlock TEXT NOT NULL,
  gif_url TEXT NOT NULL, jpg_url TEXT NOT NULL, emotion_type TEXT NOT NULL, price TEXT NOT NULL,
  time_span TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS room_notices (
  room_id TEXT PRIMARY KEY REFERENCES rooms(room_id), content TEXT NOT NULL,
  welcome_message TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS emoji_allowances (
  uid INTEGER PRIMARY KEY REFERENCES users(uid), emoji_count INTEGER NOT NULL,
  newly_unlocked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS room_entries (
  uid INTEGER NOT NULL, room_id TEXT NOT NULL, PRIMARY KEY (uid, room_id));
CREATE TABLE IF NOT EXISTS emoji_purchases (
  uid INTEGER NOT NULL REFERENCES users(uid), emoji_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, emoji_id));
CREATE TABLE IF NOT EXISTS guard_seats (
  host_uid INTEGER NOT NULL REFERENCES users(uid), uid INTEGER NOT NULL REFERENCES users(uid),
  level TEXT NOT NULL, days_left INTEGER NOT NULL, PRIMARY KEY (host_uid, uid));
CREATE TABLE IF NOT EXISTS dispatch_orders (
  id TEXT PRIMARY KEY, room_id TEXT NOT NULL, host_uid INTEGER NOT NULL, cat_name TEXT NOT NULL,
  god_gender TEXT NOT NULL, god_num INTEGER NOT NULL, pages INTEGER NOT NULL, running INTEGER NOT NULL,
  close_reason TEXT NOT NULL DEFAULT '', started_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS dispatch_pushes (
  dispatch_id TEXT NOT NULL, page INTEGER NOT NULL, keys TEXT NOT NULL, PRIMARY KEY (dispatch_id, page));
CREATE TABLE IF NOT EXISTS dispatch_players (gender TEXT PRIMARY KEY, players INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS audition_records (
  dispatch_id TEXT NOT NULL, uid INTEGER NOT NULL, type INTEGER NOT NULL, PRIMARY KEY (dispatch_id, uid));
CREATE TABLE IF NOT EXISTS order_bosses (
  dispatch_id TEXT NOT NULL, uid INTEGER NOT NULL, PRIMARY KEY (dispatch_id, uid));
CREATE TABLE IF NOT EXISTS order_ratings (
  dispatch_id TEXT NOT NULL, uid INTEGER NOT NULL, room_id TEXT NOT NULL, score INTEGER NOT NULL,
  advise TEXT NOT NULL, rated_at INTEGER NOT NULL, PRIMARY KEY (dispatch_id, uid));
CREATE TABLE IF NOT EXISTS sms_codes (
  mobile TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL, expires_at INTEGER NOT NULL,
  PRIMARY KEY (mobile, purpose));
CREATE TABLE IF NOT EXISTS auth_tokens (
  token TEXT PRIMARY KEY, mobile TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS users_access_token ON users (access_token);
CREATE INDEX IF NOT EXISTS users_wek_no ON users (wek_no);
CREATE INDEX IF NOT EXISTS rooms_hot_order ON rooms (is_top DESC, online_count DESC, room_id)
  WHERE status = 1 AND templet <> 9;
CREATE INDEX IF NOT EXISTS rooms_template_order ON rooms (status, templet, online_count DESC, room_id);
CREATE INDEX IF NOT EXISTS rooms_open_order ON rooms (status, room_id);
CREATE TABLE IF NOT EXISTS follows (
  follower INTEGER NOT NULL, followee INTEGER NOT NULL, alias TEXT NOT NULL DEFAULT '',
  since INTEGER NOT NULL DEFAULT (CAST(strftime('%s', 'now') AS INTEGER)),
  PRIMARY KEY (follower, followee));
)sql";
static_assert(kBenchTemplet == 9, "the hot order's index leaves out the benchmark template by number");

// The constructor increments before reading, so the first store gets 1 and 0 stays free to mean
// "no store" in Reader's thread-local cache.
std::atomic<std::uint64_t> store_serials{0};

}  // namespace

using namespace store_detail;

// `bytes` counts the random bytes drawn, not the characters of the hex text returned.
std::string RandomHex(int bytes) {
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return HexLower(raw);
}

// Four random bytes form one 32-bit number, whose remainder by 10000 is padded with leading zeros.
// A value of 42, for example, becomes "42" with kSmsCodeDigits - 2 zeros before it. The remainder
// can have four digits, so kSmsCodeDigits must not be below 4, or the unsigned subtraction wraps
// round.
std::string RandomSmsCode() {
  unsigned char raw[4];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes");
  const std::uint32_t value = (std::uint32_t{raw[0]} << 24 | std::uint32_t{raw[1]} << 16 |
                               std::uint32_t{raw[2]} << 8 | raw[3]) % 10000;
  std::string code = std::to_string(value);
  return std::string(protocol::kSmsCodeDigits - code.size(), '0') + code;
}

Store::Store(const std::filesystem::path& db_path, const std::filesystem::path& static_dir)
    : db_path_(db_path), serial_(++store_serials), writer_(db_path) {
  // After the commit is done: a reader that sees the count sees the commit.
  db_.OnCommitted([this] { commits_.fetch_add(1, std::memory_order_release); });
  std::lock_guard lock(mutex_);
  db_.Exec(kSchema);
  std::optional<std::string> version;
  {
    // The inner block ends the SELECT before anything else happens. A statement still standing on
    // its row would make SQLite refuse the DROP TABLE in DropAllTables.
    auto s = db_.Prepare("SELECT value FROM meta WHERE key = 'schema_version'");
    if (s.Step()) version = s.Text(0);
  }
  if (version == std::to_string(kSchemaVersion)) return;
  if (version) DropAllTables();
  SqliteTransaction transaction(db_);
  SeedDemoData(db_, static_dir);
  // Written in the same transaction as the demo data. If seeding throws, both are rolled back and
  // the next open finds no version and seeds again.
  db_.Prepare("INSERT INTO meta (key, value) VALUES ('schema_version', ?1)")
      .BindAll(std::to_string(kSchemaVersion))
      .Run();
  transaction.Commit();
}

// Leaves the full schema in place with empty tables, the meta table included, so the stored
// version is gone as well. Call it outside a transaction.
void Store::DropAllTables() {
  std::vector<std::string> tables;
  {
    // The names are collected first, since a table cannot be dropped while this SELECT is still
    // running.
    auto s = db_.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (s.Step()) tables.push_back(s.Text(0));
  }
  // Tables refer to each other; dropping them in any order needs the checks off meanwhile.
  db_.Exec("PRAGMA foreign_keys = OFF");
  for (const auto& table : tables) db_.Exec("DROP TABLE IF EXISTS \"" + table + "\"");
  db_.Exec("PRAGMA foreign_keys = ON");
  db_.Exec(kSchema);
}

// Hands out one prepared statement per SQL text, compiled on first use. The reference is shared:
// asking for the same text again resets the statement, so finish reading its rows before the next
// call with that text. Values belong in bindings, as each different text adds an entry to `kept`.
SqliteStatement& Store::Connection::Kept(const std::string& sql) {
  auto found = kept.find(sql);
  if (found == kept.end()) found = kept.emplace(sql, db.PrepareKept(sql)).first;
  found->second->Reset();
  return *found->second;
}

// Drops everything derived from rows once the commit count has moved; prepared statements stay, as
// they hold no data. `kept_any` is false until the first call, so that call records the count even
// if it happens to equal the initial value of `commits`.
void Store::Connection::ForgetWhenChanged(std::uint64_t now_commits) {
  if (kept_any && now_commits == commits) return;
  commits = now_commits;
  kept_any = true;
  answers.clear();
  answer_bytes = 0;
  users.clear();
}

// Returns the calling thread's kept answer for `key`, or runs `make` and keeps its result. Any
// commit on db_ discards the answers, whatever tables it touched. The key must therefore name
// everything else the answer depends on, such as the page or the user, or one request would get
// another's text.
std::string Store::KeptAnswer(std::string_view key, const std::function<std::string()>& make) {
  // Bounds what a thread keeps: the lobby's tabs and first pages are few, other keys rare; a
  // 200-room page takes about 150 KB.
  constexpr std::size_t kMaxKept = 64;
  // 4 << 20 is 4,194,304 bytes, room for about 27 pages of 150 KB, so large pages reach this limit
  // well before the 64 entries.
  constexpr std::size_t kMaxKeptBytes = 4 << 20;
  Connection& reader = Reader();
  // Read before the answer is made: a commit meanwhile makes the next call make it again.
  reader.ForgetWhenChanged(commits_.load(std::memory_order_acquire));
  if (auto found = reader.answers.find(key); found != reader.answers.end()) return found->second;
  std::string answer = make();
  // Everything is dropped at once instead of picking the oldest: with 64 answers kept, the 65th
  // key starts over with one entry. The sum counts answers without their keys. A single answer
  // above the byte limit is still kept, and the next new key then clears it.
  if (reader.answers.size() >= kMaxKept || reader.answer_bytes + answer.size() > kMaxKeptBytes) {
    reader.answers.clear();
    reader.answer_bytes = 0;
  }
  reader.answer_bytes += answer.size();
  reader.answers.emplace(key, answer);
  return answer;
}

// Gives each thread a connection of its own, opened on its first read, so reads need not wait for
// mutex_. In WAL mode they can also go on while the writer is in a transaction.
Store::Connection& Store::Reader() {
  // The thread's last store and its reader: the lock is taken on a thread's first read only.
  thread_local std::uint64_t cached_serial = 0;
  thread_local Connection* cached = nullptr;
  // Compares serials and not addresses, because a new Store may be placed where a destroyed one
  // was, and `cached` would then point to a freed connection.
  if (cached_serial == serial_) return *cached;
  std::lock_guard lock(readers_mutex_);
  // A thread that switches between stores comes back here and finds its earlier reader. Thread ids
  // may be reused after a thread ends, so a new thread can inherit a finished one's connection
  // along with its kept answers; the commit count tells whether those are still current.
  auto& reader = readers_[std::this_thread::get_id()];
  if (!reader) {
    reader = std::make_unique<Connection>(db_path_);
    // A write through a reader fails. It would also go unnoticed by the hook, which watches db_
    // alone, and leave stale answers in use.
    reader->db.Exec("PRAGMA query_only = ON");
  }
  cached_serial = serial_;
  cached = reader.get();
  return *reader;
}

void Store::SaveSmsCode(std::string_view mobile, std::string_view purpose, std::string_view code,
                        std::int64_t expires_at) {
  std::lock_guard lock(mutex_);
  // The primary key is (mobile, purpose), so a new code replaces the previous one for the same
  // purpose, while codes for other purposes stay valid.
  db_.Prepare("INSERT OR REPLACE INTO sms_codes (mobile, purpose, code, expires_at) "
              "VALUES (?1, ?2, ?3, ?4)")
      .BindAll(mobile, purpose, code, expires_at)
      .Run();
}

SmsCheck Store::CheckSmsCode(std::string_view mobile, std::string_view purpose,
                             std::string_view code, std::int64_t now) {
  if (code == protocol::kDemoSmsCode) return SmsCheck::kAccepted;
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT code, expires_at FROM sms_codes WHERE mobile = ?1 AND purpose = ?2");
  s.BindAll(mobile, purpose);
  // Returns before the delete, so a mistyped code does not use up the stored one.
  if (!s.Step() || s.Text(0) != code) return SmsCheck::kWrong;
  // The last second still counts: with expires_at 100, a check at 100 is accepted and one at 101
  // is expired. The matched row is deleted in both cases, so a stored code is matched once.
  const bool expired = s.Int(1) < now;
  db_.Prepare("DELETE FROM sms_codes WHERE mobile = ?1 AND purpose = ?2")
      .BindAll(mobile, purpose)
      .Run();
  return expired ? SmsCheck::kExpired : SmsCheck::kAccepted;
}

std::string Store::IssueAuthToken(std::string_view mobile, std::int64_t expires_at) {
  // Drawn before the lock is taken, so other users of mutex_ do not wait for the random bytes.
  std::string token = RandomHex(16);
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT INTO auth_tokens (token, mobile, expires_at) VALUES (?1, ?2, ?3)")
      .BindAll(token, mobile, expires_at)
      .Run();
  return token;
}

// Exchanges a token for the mobile it was issued to. Lookup and delete happen under one lock, so
// of two calls with the same token only one gets the mobile. Unknown and expired tokens both give
// nullopt.
std::optional<std::string> Store::TakeAuthToken(std::string_view token, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT mobile, expires_at FROM auth_tokens WHERE token = ?1");
  s.BindAll(token);
  if (!s.Step()) return std::nullopt;
  std::string mobile = s.Text(0);
  const bool expired = s.Int(1) < now;
  // Also clears out other tokens that have expired, which would otherwise stay if nobody presents
  // them. An unknown token returns earlier and skips this.
  db_.Prepare("DELETE FROM auth_tokens WHERE token = ?1 OR expires_at < ?2")
      .BindAll(token, now)
      .Run();
  if (expired) return std::nullopt;
  return mobile;
}

// Readers see either the old rooms or the new ones, never a mixture, and an exception while
// seeding brings the old ones back. The lock is declared before the transaction, so it is released
// last and a rollback still runs under it.
void Store::ReplaceBenchRooms(const std::filesystem::path& static_dir, int count) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  SeedBenchRooms(db_, static_dir, count);
  transaction.Commit();
}

void Store::ReplaceBenchGifts(const std::filesystem::path& static_dir, int count) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  // Needs the transaction around it, as the seeding removes the old gifts before the new set is
  // complete.
  SeedBenchGifts(db_, static_dir, count);
  transaction.Commit();
}

// Brings the benchmark peers to `count` and returns their records in uid order.
std::vector<UserRecord> Store::ReplaceBenchPeers(const std::filesystem::path& static_dir, int count) {
  std::lock_guard lock(mutex_);
  {
    // The block commits before the SELECT below, while mutex_ stays held so that no other change
    // made under it comes in between.
    SqliteTransaction transaction(db_);
    SeedBenchPeers(db_, static_dir, count);
    transaction.Commit();
  }
  // The column list and ReadRow both work from kUserColumns, which keeps the selected order and
  // the fields read in step.
  auto s = db_.Prepare("SELECT " + ColumnList(kUserColumns) +
                       " FROM users WHERE uid >= ?1 AND uid < ?2 ORDER BY uid");
  // The upper bound is exclusive: a count of 3 selects uids 40001 to 40003, and 0 gives an empty
  // range and so an empty vector.
  s.BindAll(kBenchPeerFirstUid, kBenchPeerFirstUid + count);
  std::vector<UserRecord> users;
  while (s.Step()) users.push_back(ReadRow(s, kUserColumns));
  return users;
}

}  // namespace talvo::service
