#include "service/store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "service/auth.h"
#include "service/field_table.h"
#include "service/protocol.h"
#include "service/seed.h"

namespace talvo::service {
namespace {

// Raised whenever the demo data changes: a data folder seeded by an older service is seeded
// anew (the demo state is all it holds).
constexpr int kSchemaVersion = 3;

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
  password_absent INTEGER NOT NULL DEFAULT 0, frozen INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS god_categories (
  uid INTEGER NOT NULL REFERENCES users(uid), position INTEGER NOT NULL, cat_logo TEXT NOT NULL,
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
  PRIMARY KEY (room_id, uid));
CREATE TABLE IF NOT EXISTS room_hosts (
  room_id TEXT NOT NULL REFERENCES rooms(room_id), uid INTEGER NOT NULL REFERENCES users(uid),
  PRIMARY KEY (room_id, uid));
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
  uid INTEGER NOT NULL REFERENCES users(uid), emoji_id TEXT NOT NULL, PRIMARY KEY (uid, emoji_id));
CREATE TABLE IF NOT EXISTS guard_seats (
  host_uid INTEGER NOT NULL REFERENCES users(uid), uid INTEGER NOT NULL REFERENCES users(uid),
  level TEXT NOT NULL, days_left INTEGER NOT NULL, PRIMARY KEY (host_uid, uid));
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

// Reads the row's columns, in table order from the first, into the record's fields.
template <typename Record, std::size_t N>
Record ReadRow(const SqliteStatement& s, const Field<Record> (&columns)[N]) {
  Record record;
  int index = 0;
  for (const auto& column : columns) {
    std::visit(
        [&](auto member) {
          auto& field = record.*member;
          using Type = std::decay_t<decltype(field)>;
          if constexpr (std::is_same_v<Type, std::string>) {
            field = s.Text(index);
          } else if constexpr (std::is_same_v<Type, bool>) {
            field = s.Int(index) != 0;
          } else {
            field = static_cast<Type>(s.Int(index));
          }
        },
        column.member);
    ++index;
  }
  return record;
}

// "a, b, c": the table's columns for a SELECT.
template <typename Record, std::size_t N>
std::string ColumnList(const Field<Record> (&columns)[N]) {
  std::string list;
  for (const auto& column : columns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

using U = UserRecord;
const Field<U> kUserColumns[] = {
    {"uid", &U::uid},
    {"user_id", &U::user_id},
    {"mobile", &U::mobile},
    {"nation_code", &U::nation_code},
    {"password_md5", &U::password_md5},
    {"token", &U::token},
    {"access_token", &U::access_token},
    {"nickname", &U::nickname},
    {"avatar", &U::avatar},
    {"gender", &U::gender},
    {"birthday", &U::birthday},
    {"sign", &U::sign},
    {"wek_no", &U::wek_no},
    {"diamond_vip_level", &U::diamond_vip_level},
    {"god_id", &U::god_id},
    {"is_auth", &U::is_auth},
    {"is_god", &U::is_god},
    {"balance", &U::balance},
    {"need_sms", &U::need_sms},
    {"info_absent", &U::info_absent},
    {"password_absent", &U::password_absent},
    {"frozen", &U::frozen},
};

// The room (r) joined with its owner (o) and its host (h), who may be missing.
using R = RoomRecord;
const Field<R> kRoomColumns[] = {
    {"r.room_id", &R::room_id},
    {"r.room_no", &R::room_no},
    {"r.chat_room_id", &R::chat_room_id},
    {"r.title", &R::title},
    {"r.tag", &R::tag},
    {"r.tag_color", &R::tag_color},
    {"r.theme_border", &R::theme_border},
    {"r.city_name", &R::city_name},
    {"r.create_time", &R::create_time},
    {"r.v_num", &R::v_num},
    {"r.password", &R::password},
    {"r.top_color", &R::top_color},
    {"r.top_title", &R::top_title},
    {"r.super_manager", &R::super_manager},
    {"r.seat_frame_url", &R::seat_frame_url},
    {"r.background_url", &R::background_url},
    {"r.mixed", &R::mixed},
    {"r.total_income", &R::total_income},
    {"r.templet", &R::templet},
    {"r.status", &R::status},
    {"r.people_limit", &R::people_limit},
    {"r.online_count", &R::online_count},
    {"r.is_top", &R::is_top},
    {"r.host_is_manager", &R::host_is_manager},
    {"o.token", &R::owner_token},
    {"o.wek_no", &R::owner_wek_no},
    {"o.avatar", &R::owner_avatar},
    {"o.nickname", &R::owner_nickname},
    {"o.gender", &R::owner_gender},
    {"IFNULL(h.token, '')", &R::host_token},
    {"IFNULL(h.nickname, '')", &R::host_nickname},
};
constexpr std::string_view kRoomJoin =
    " FROM rooms r JOIN users o ON o.uid = r.owner_uid LEFT JOIN users h ON h.uid = r.host_uid ";

const Field<RoomTabRecord> kRoomTabColumns[] = {
    {"id", &RoomTabRecord::id},
    {"template_id", &RoomTabRecord::template_id},
    {"template_name", &RoomTabRecord::template_name},
    {"order_no", &RoomTabRecord::order_no},
};

using G = GiftRecord;
const Field<G> kGiftColumns[] = {
    {"id", &G::id},
    {"title", &G::title},
    {"price", &G::price},
    {"sort", &G::sort},
    {"gif_img", &G::gif_img},
    {"gift_img", &G::gift_img},
    {"create_time", &G::create_time},
    {"doublehit_time", &G::doublehit_time},
    {"doublethre_time", &G::doublethre_time},
    {"is_doublehit", &G::is_doublehit},
    {"status", &G::status},
    {"type", &G::type},
    {"animation_type", &G::animation_type},
    {"animation_url", &G::animation_url},
    {"is_fullscreen", &G::is_fullscreen},
    {"is_available", &G::is_available},
    {"free", &G::free},
};

using E = EmojiRecord;
const Field<E> kEmojiColumns[] = {
    {"id", &E::id},
    {"name", &E::name},
    {"need_unlock", &E::need_unlock},
    {"gif_url", &E::gif_url},
    {"jpg_url", &E::jpg_url},
    {"emotion_type", &E::emotion_type},
    {"price", &E::price},
    {"time_span", &E::time_span},
};

// Escapes the LIKE wildcards so a search text matches literally.
std::string LikePattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

}  // namespace

std::string RandomHex(int bytes) {
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return HexLower(raw);
}

std::string RandomSmsCode() {
  unsigned char raw[4];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes");
  const std::uint32_t value = (std::uint32_t{raw[0]} << 24 | std::uint32_t{raw[1]} << 16 |
                               std::uint32_t{raw[2]} << 8 | raw[3]) % 10000;
  std::string code = std::to_string(value);
  return std::string(protocol::kSmsCodeDigits - code.size(), '0') + code;
}

Store::Store(const std::filesystem::path& db_path, const std::filesystem::path& static_dir)
    : db_(db_path) {
  std::lock_guard lock(mutex_);
  db_.Exec(kSchema);
  std::optional<std::string> version;
  {
    auto s = db_.Prepare("SELECT value FROM meta WHERE key = 'schema_version'");
    if (s.Step()) version = s.Text(0);
  }
  if (version == std::to_string(kSchemaVersion)) return;
  if (version) DropAllTables();
  SqliteTransaction transaction(db_);
  SeedDemoData(db_, static_dir);
  db_.Prepare("INSERT INTO meta (key, value) VALUES ('schema_version', ?1)")
      .BindAll(std::to_string(kSchemaVersion))
      .Run();
  transaction.Commit();
}

void Store::DropAllTables() {
  std::vector<std::string> tables;
  {
    auto s = db_.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (s.Step()) tables.push_back(s.Text(0));
  }
  // Tables refer to each other; dropping them in any order needs the checks off meanwhile.
  db_.Exec("PRAGMA foreign_keys = OFF");
  for (const auto& table : tables) db_.Exec("DROP TABLE IF EXISTS \"" + table + "\"");
  db_.Exec("PRAGMA foreign_keys = ON");
  db_.Exec(kSchema);
}

void Store::SetFollow(std::int64_t follower, std::int64_t followee, bool on) {
  std::lock_guard lock(mutex_);
  if (on) {
    db_.Prepare("INSERT OR IGNORE INTO follows (follower, followee) VALUES (?1, ?2)")
        .BindAll(follower, followee)
        .Run();
  } else {
    db_.Prepare("DELETE FROM follows WHERE follower = ?1 AND followee = ?2")
        .BindAll(follower, followee)
        .Run();
  }
}

bool Store::Follows(std::int64_t follower, std::int64_t followee) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM follows WHERE follower = ?1 AND followee = ?2");
  s.BindAll(follower, followee);
  return s.Step();
}

std::vector<FollowRecord> Store::Followees(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  std::vector<FollowRecord> followees;
  auto s = db_.Prepare(
      "SELECT f.followee, f.since, back.follower IS NOT NULL FROM follows f LEFT JOIN follows back "
      "ON back.follower = f.followee AND back.followee = f.follower WHERE f.follower = ?1 "
      "ORDER BY f.since, f.rowid");
  s.BindAll(uid);
  while (s.Step()) followees.push_back({s.Int(0), s.Int(1), s.Int(2) != 0});
  return followees;
}

std::vector<FollowRecord> Store::Fans(std::int64_t uid, std::int64_t offset, int limit) {
  std::lock_guard lock(mutex_);
  std::vector<FollowRecord> fans;
  auto s = db_.Prepare(
      "SELECT f.follower, f.since, back.follower IS NOT NULL FROM follows f LEFT JOIN follows back "
      "ON back.follower = f.followee AND back.followee = f.follower WHERE f.followee = ?1 "
      "ORDER BY f.since DESC, f.rowid DESC LIMIT ?2 OFFSET ?3");
  s.BindAll(uid, limit, offset);
  while (s.Step()) fans.push_back({s.Int(0), s.Int(1), s.Int(2) != 0});
  return fans;
}

std::vector<FriendRecord> Store::Friends(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  std::vector<FriendRecord> friends;
  auto s = db_.Prepare(
      "SELECT f.followee, u.token, f.alias FROM follows f JOIN follows back ON "
      "back.follower = f.followee AND back.followee = f.follower JOIN users u ON u.uid = "
      "f.followee WHERE f.follower = ?1 ORDER BY f.followee");
  s.BindAll(uid);
  while (s.Step()) friends.push_back({s.Int(0), s.Text(1), s.Text(2)});
  return friends;
}

bool Store::SetFriendAlias(std::int64_t uid, std::int64_t friend_uid, const std::string& alias) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE follows SET alias = ?3 WHERE follower = ?1 AND followee = ?2")
      .BindAll(uid, friend_uid, alias)
      .Run();
  auto s = db_.Prepare("SELECT changes()");
  return s.Step() && s.Int(0) > 0;
}

void Store::ReplaceBenchRooms(const std::filesystem::path& static_dir, int count) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  SeedBenchRooms(db_, static_dir, count);
  transaction.Commit();
}

std::optional<UserRecord> Store::FindUser(std::string_view column, std::string_view value) {
  std::lock_guard lock(mutex_);
  // Every signed request finds its caller here: the statement is kept, and reset once read so
  // that no read stays open between calls.
  auto& s = Kept("SELECT " + ColumnList(kUserColumns) + " FROM users WHERE " + std::string(column) +
                 " = ?1");
  s.BindAll(value);
  std::optional<UserRecord> user;
  if (s.Step()) user = ReadUser(s);
  s.Reset();
  return user;
}

UserRecord Store::ReadUser(const SqliteStatement& s) {
  UserRecord user = ReadRow(s, kUserColumns);
  auto& cats = Kept("SELECT cat_logo FROM god_categories WHERE uid = ?1 ORDER BY position");
  cats.BindAll(user.uid);
  while (cats.Step()) user.god_cat_logos.push_back(cats.Text(0));
  cats.Reset();
  return user;
}

std::vector<UserRecord> Store::SearchUsers(std::string_view text, std::int64_t offset, int limit) {
  if (text.empty()) return {};
  std::lock_guard lock(mutex_);
  std::vector<UserRecord> users;
  auto s = db_.Prepare("SELECT " + ColumnList(kUserColumns) +
                       " FROM users WHERE wek_no = ?1 OR nickname LIKE ?2 ESCAPE '\\' "
                       "ORDER BY wek_no = ?1 DESC, uid LIMIT ?3 OFFSET ?4");
  s.BindAll(std::string(text), LikePattern(text), limit, offset);
  while (s.Step()) users.push_back(ReadUser(s));
  return users;
}

std::optional<UserRecord> Store::FindUserByMobile(std::string_view mobile) {
  return mobile.empty() ? std::nullopt : FindUser("mobile", mobile);
}

std::optional<UserRecord> Store::FindUserByToken(std::string_view token) {
  return token.empty() ? std::nullopt : FindUser("token", token);
}

std::optional<UserRecord> Store::FindUserByAccessToken(std::string_view access_token) {
  return access_token.empty() ? std::nullopt : FindUser("access_token", access_token);
}

std::optional<UserRecord> Store::FindUserByWekNo(std::string_view wek_no) {
  return wek_no.empty() ? std::nullopt : FindUser("wek_no", wek_no);
}

void Store::MarkRoomEntered(std::int64_t uid, std::string_view room_id, bool entered) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(entered ? "INSERT OR IGNORE INTO room_entries (uid, room_id) VALUES (?1, ?2)"
                               : "DELETE FROM room_entries WHERE uid = ?1 AND room_id = ?2");
  s.BindAll(uid, std::string(room_id));
  s.Run();
}

bool Store::HasEnteredRoom(std::int64_t uid, std::string_view room_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM room_entries WHERE uid = ?1 AND room_id = ?2");
  s.BindAll(uid, std::string(room_id));
  return s.Step();
}

std::optional<UserRecord> Store::FindUserByUid(std::int64_t uid) {
  return FindUser("uid", std::to_string(uid));
}

std::optional<UserRecord> Store::UpdateProfile(std::int64_t uid,
                                               const std::optional<std::string>& nickname,
                                               const std::optional<std::string>& avatar) {
  {
    std::lock_guard lock(mutex_);
    if (nickname) {
      auto s = db_.Prepare("UPDATE users SET nickname = ?2 WHERE uid = ?1");
      s.BindAll(uid, *nickname);
      s.Run();
    }
    if (avatar) {
      auto s = db_.Prepare("UPDATE users SET avatar = ?2 WHERE uid = ?1");
      s.BindAll(uid, *avatar);
      s.Run();
    }
  }
  return FindUserByUid(uid);
}

std::string Store::RenewAccessToken(std::int64_t uid) {
  std::string token = RandomHex(16);
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET access_token = ?1 WHERE uid = ?2").BindAll(token, uid).Run();
  return token;
}

void Store::EndAccessToken(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET access_token = '' WHERE uid = ?1").BindAll(uid).Run();
}

void Store::SaveSmsCode(std::string_view mobile, std::string_view purpose, std::string_view code,
                        std::int64_t expires_at) {
  std::lock_guard lock(mutex_);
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
  if (!s.Step() || s.Text(0) != code) return SmsCheck::kWrong;
  const bool expired = s.Int(1) < now;
  db_.Prepare("DELETE FROM sms_codes WHERE mobile = ?1 AND purpose = ?2")
      .BindAll(mobile, purpose)
      .Run();
  return expired ? SmsCheck::kExpired : SmsCheck::kAccepted;
}

std::string Store::IssueAuthToken(std::string_view mobile, std::int64_t expires_at) {
  std::string token = RandomHex(16);
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT INTO auth_tokens (token, mobile, expires_at) VALUES (?1, ?2, ?3)")
      .BindAll(token, mobile, expires_at)
      .Run();
  return token;
}

std::optional<std::string> Store::TakeAuthToken(std::string_view token, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT mobile, expires_at FROM auth_tokens WHERE token = ?1");
  s.BindAll(token);
  if (!s.Step()) return std::nullopt;
  std::string mobile = s.Text(0);
  const bool expired = s.Int(1) < now;
  db_.Prepare("DELETE FROM auth_tokens WHERE token = ?1 OR expires_at < ?2")
      .BindAll(token, now)
      .Run();
  if (expired) return std::nullopt;
  return mobile;
}

std::vector<RoomTabRecord> Store::RoomTabs() {
  std::lock_guard lock(mutex_);
  std::vector<RoomTabRecord> tabs;
  auto s = db_.Prepare("SELECT " + ColumnList(kRoomTabColumns) +
                       " FROM room_tabs ORDER BY CAST(order_no AS INTEGER), id");
  while (s.Step()) tabs.push_back(ReadRow(s, kRoomTabColumns));
  return tabs;
}

std::vector<RoomRecord> Store::QueryRooms(std::string_view where_order,
                                          const std::vector<std::string>& args) {
  std::vector<RoomRecord> rooms;
  auto s = db_.Prepare("SELECT " + ColumnList(kRoomColumns) + std::string(kRoomJoin) +
                       std::string(where_order));
  for (std::size_t i = 0; i < args.size(); ++i) s.Bind(static_cast<int>(i + 1), args[i]);
  while (s.Step()) rooms.push_back(ReadRow(s, kRoomColumns));
  auto admins = db_.Prepare("SELECT u.token FROM room_admins a JOIN users u ON u.uid = a.uid "
                            "WHERE a.room_id = ?1 ORDER BY a.rowid");
  for (auto& room : rooms) {
    admins.Reset();
    admins.BindAll(room.room_id);
    while (admins.Step()) room.admin_tokens.push_back(admins.Text(0));
  }
  return rooms;
}

SqliteStatement& Store::Kept(const std::string& sql) {
  auto& kept = kept_[sql];
  if (!kept) kept = db_.PrepareKept(sql);
  kept->Reset();
  return *kept;
}

std::vector<RoomRecord> Store::ListRooms(const RoomQuery& query) {
  std::vector<RoomRecord> rooms;
  for (auto& listed : ListRoomPage(query, 0)) rooms.push_back(std::move(listed.room));
  return rooms;
}

std::vector<ListedRoom> Store::ListRoomPage(const RoomQuery& query, std::int64_t viewer_uid) {
  // ?1 the viewer, ?2 the page's size, ?3 its offset, ?4 the list's own argument. Each order
  // has its index (the schema's rooms_*_order); the hot list's index leaves the benchmark rooms
  // out, so its condition names their template as the index does.
  static const std::string kColumns =
      "SELECT " + ColumnList(kRoomColumns) +
      ", EXISTS (SELECT 1 FROM collects v WHERE v.uid = ?1 AND v.room_id = r.room_id)"
      ", (SELECT group_concat(token, char(31)) FROM (SELECT u.token FROM room_admins a "
      "JOIN users u ON u.uid = a.uid WHERE a.room_id = r.room_id ORDER BY a.rowid))";
  static const std::string kSelect = kColumns + std::string(kRoomJoin);
  static const std::string kPage = " LIMIT ?2 OFFSET ?3";
  // Named: without statistics the planner prefers the status index and sorts every open room.
  static const std::string kHotJoin = [] {
    std::string join(kRoomJoin);
    return join.insert(join.find(" JOIN"), " INDEXED BY rooms_hot_order");
  }();
  static const std::string kHot = kColumns + kHotJoin + "WHERE r.status = 1 AND r.templet <> " +
                                  std::to_string(kBenchTemplet) +
                                  " ORDER BY r.is_top DESC, r.online_count DESC, r.room_id" + kPage;
  static const std::string kCollected = kSelect +
                                        "JOIN collects c ON c.room_id = r.room_id WHERE c.uid = ?4 "
                                        "ORDER BY c.rowid" + kPage;
  static const std::string kTemplate = kSelect +
                                       "WHERE r.status = 1 AND r.templet = ?4 "
                                       "ORDER BY r.online_count DESC, r.room_id" + kPage;
  static const std::string kAll = kSelect + "WHERE r.status = 1 ORDER BY r.room_id" + kPage;

  std::lock_guard lock(mutex_);
  const std::string* sql = &kAll;
  std::int64_t argument = 0;
  switch (query.kind) {
    case RoomQuery::Kind::kHot: sql = &kHot; break;
    case RoomQuery::Kind::kCollected: sql = &kCollected; argument = query.user_uid; break;
    case RoomQuery::Kind::kTemplate: sql = &kTemplate; argument = query.templet; break;
    case RoomQuery::Kind::kAll: break;
  }
  SqliteStatement& s = Kept(*sql);
  s.Bind(1, viewer_uid);
  s.Bind(2, static_cast<std::int64_t>(std::max(0, query.limit)));
  s.Bind(3, static_cast<std::int64_t>(std::max(0, query.offset)));
  if (sql == &kCollected || sql == &kTemplate) s.Bind(4, argument);
  constexpr int kRead = static_cast<int>(std::size(kRoomColumns));
  std::vector<ListedRoom> page;
  while (s.Step()) {
    ListedRoom listed{ReadRow(s, kRoomColumns), s.Int(kRead) != 0};
    const std::string admins = s.Text(kRead + 1);
    for (std::size_t start = 0; start < admins.size();) {
      std::size_t end = admins.find('\x1f', start);
      if (end == std::string::npos) end = admins.size();
      listed.room.admin_tokens.push_back(admins.substr(start, end - start));
      start = end + 1;
    }
    page.push_back(std::move(listed));
  }
  s.Reset();  // ends the read: no statement stays open between calls
  return page;
}

std::optional<RoomRecord> Store::FindRoom(std::string_view room_id) {
  std::lock_guard lock(mutex_);
  // Room commands name the room by its chat-room id (the client's "roomId"), the main API by
  // its room id; the two ranges never meet.
  auto rooms = QueryRooms("WHERE r.room_id = ?1 OR r.chat_room_id = ?1", {std::string(room_id)});
  if (rooms.empty()) return std::nullopt;
  return rooms.front();
}

std::optional<RoomRecord> Store::FindRoomByChatRoom(std::int64_t chat_room_id) {
  std::lock_guard lock(mutex_);
  auto rooms = QueryRooms("WHERE r.chat_room_id = ?1", {std::to_string(chat_room_id)});
  if (rooms.empty()) return std::nullopt;
  return rooms.front();
}

bool Store::SetRoomStatus(std::string_view room_id, int status) {
  std::lock_guard lock(mutex_);
  auto found = db_.Prepare("SELECT 1 FROM rooms WHERE room_id = ?1");
  found.BindAll(room_id);
  if (!found.Step()) return false;
  db_.Prepare("UPDATE rooms SET status = ?2 WHERE room_id = ?1").BindAll(room_id, status).Run();
  return true;
}

RoomRecord Store::OpenOwnRoom(std::int64_t uid, std::string_view title, int templet) {
  std::lock_guard lock(mutex_);
  auto own = db_.Prepare("SELECT room_id FROM rooms WHERE owner_uid = ?1");
  own.BindAll(uid);
  std::string room_id;
  if (own.Step()) {
    room_id = own.Text(0);
    db_.Prepare("UPDATE rooms SET title = ?2, templet = ?3, status = 1 WHERE room_id = ?1")
        .BindAll(room_id, title, templet)
        .Run();
  } else {
    auto next = db_.Prepare(
        "SELECT MAX(CAST(room_id AS INTEGER)) + 1, MAX(CAST(room_no AS INTEGER)) + 1, "
        "MAX(chat_room_id) + 1 FROM rooms");
    next.Step();
    room_id = std::to_string(next.Int(0));
    db_.Prepare(
           "INSERT INTO rooms (room_id, room_no, chat_room_id, owner_uid, host_uid, title, "
           "templet, city_name, create_time) VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?6, '全国', "
           "datetime('now'))")
        .BindAll(room_id, std::to_string(next.Int(1)), next.Int(2), uid, title, templet)
        .Run();
  }
  return QueryRooms("WHERE r.room_id = ?1", {room_id}).front();
}

std::optional<RoomRecord> Store::FindOwnRoom(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto rooms = QueryRooms("WHERE r.owner_uid = ?1", {std::to_string(uid)});
  if (rooms.empty()) return std::nullopt;
  return rooms.front();
}

void Store::UpdateRoomInfo(std::string_view room_id, std::string_view title, std::string_view tag,
                           int templet) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE rooms SET title = ?2, tag = ?3, templet = ?4, status = 1 WHERE room_id = ?1")
      .BindAll(room_id, title, tag, templet)
      .Run();
}

bool Store::IsBlacklisted(std::string_view room_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM room_blacklist WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(room_id, uid);
  return s.Step();
}

bool Store::SetRoomUser(std::string_view table, std::string_view room_id, std::int64_t uid,
                        bool on) {
  std::lock_guard lock(mutex_);
  const std::string name(table);
  auto s = db_.Prepare(on ? "INSERT OR IGNORE INTO " + name + " (room_id, uid) VALUES (?1, ?2)"
                          : "DELETE FROM " + name + " WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(std::string(room_id), uid);
  s.Run();
  auto changes = db_.Prepare("SELECT changes()");
  return changes.Step() && changes.Int(0) > 0;
}

bool Store::SetBlacklisted(std::string_view room_id, std::int64_t uid, bool listed) {
  return SetRoomUser("room_blacklist", room_id, uid, listed);
}

std::vector<UserRecord> Store::RoomUsers(std::string_view table, std::string_view room_id) {
  std::lock_guard lock(mutex_);
  std::vector<UserRecord> users;
  auto s = db_.Prepare("SELECT " + ColumnList(kUserColumns) + " FROM users WHERE uid IN " +
                       "(SELECT uid FROM " + std::string(table) + " WHERE room_id = ?1) " +
                       "ORDER BY (SELECT rowid FROM " + std::string(table) +
                       " t WHERE t.room_id = ?1 AND t.uid = users.uid)");
  s.BindAll(std::string(room_id));
  while (s.Step()) users.push_back(ReadUser(s));
  return users;
}

std::vector<UserRecord> Store::Blacklist(std::string_view room_id) {
  return RoomUsers("room_blacklist", room_id);
}

bool Store::SetListedHost(std::string_view room_id, std::int64_t uid, bool listed) {
  return SetRoomUser("room_hosts", room_id, uid, listed);
}

std::vector<UserRecord> Store::ListedHosts(std::string_view room_id) {
  return RoomUsers("room_hosts", room_id);
}

std::vector<RoomRecord> Store::SearchRooms(std::string_view text) {
  if (text.empty()) return {};
  std::lock_guard lock(mutex_);
  return QueryRooms("WHERE r.room_no = ?1 OR r.title LIKE ?2 ESCAPE '\\' "
                    "ORDER BY r.room_no = ?1 DESC, r.online_count DESC LIMIT 200",
                    {std::string(text), LikePattern(text)});
}

bool Store::IsCollected(std::int64_t uid, std::string_view room_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM collects WHERE uid = ?1 AND room_id = ?2");
  s.BindAll(uid, room_id);
  return s.Step();
}

void Store::SetCollected(std::int64_t uid, std::string_view room_id, bool collected) {
  std::lock_guard lock(mutex_);
  db_.Prepare(collected ? "INSERT OR IGNORE INTO collects (uid, room_id) VALUES (?1, ?2)"
                        : "DELETE FROM collects WHERE uid = ?1 AND room_id = ?2")
      .BindAll(uid, room_id)
      .Run();
}

void Store::SetRoomHost(std::string_view room_id, std::int64_t host_uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE rooms SET host_uid = NULLIF(?2, 0) WHERE room_id = ?1")
      .BindAll(room_id, host_uid)
      .Run();
}

std::optional<int> Store::OwnRoomStatus(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT status FROM rooms WHERE owner_uid = ?1");
  s.BindAll(uid);
  if (!s.Step()) return std::nullopt;
  return static_cast<int>(s.Int(0));
}

std::vector<GiftRecord> Store::Gifts(bool free) {
  std::lock_guard lock(mutex_);
  std::vector<GiftRecord> gifts;
  auto s = db_.Prepare("SELECT " + ColumnList(kGiftColumns) +
                       " FROM gifts WHERE free = ?1 ORDER BY CAST(sort AS INTEGER), id");
  s.BindAll(free ? 1 : 0);
  while (s.Step()) gifts.push_back(ReadRow(s, kGiftColumns));
  return gifts;
}

bool Store::SetRoomAdmin(std::string_view room_id, std::int64_t uid, bool admin) {
  return SetRoomUser("room_admins", room_id, uid, admin);
}

void Store::SetRoomPassword(std::string_view room_id, std::string_view password) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("UPDATE rooms SET password = ?2 WHERE room_id = ?1");
  s.BindAll(std::string(room_id), std::string(password));
  s.Run();
}

bool Store::TakeDiamonds(std::int64_t uid, std::int64_t diamonds) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT balance FROM users WHERE uid = ?1");
  s.BindAll(uid);
  if (!s.Step() || diamonds < 0 || s.Int(0) < diamonds) return false;
  auto take = db_.Prepare("UPDATE users SET balance = balance - ?2 WHERE uid = ?1");
  take.BindAll(uid, diamonds);
  take.Run();
  return true;
}

std::int64_t Store::AddRoomIncome(std::string_view room_id, std::int64_t diamonds) {
  std::lock_guard lock(mutex_);
  db_.Prepare(
         "UPDATE rooms SET total_income = CAST(CAST(total_income AS INTEGER) + ?2 AS TEXT) "
         "WHERE room_id = ?1")
      .BindAll(room_id, diamonds)
      .Run();
  auto s = db_.Prepare("SELECT CAST(total_income AS INTEGER) FROM rooms WHERE room_id = ?1");
  s.BindAll(room_id);
  return s.Step() ? s.Int(0) : 0;
}

RoomNoticeRecord Store::RoomNotice(std::string_view room_id) {
  std::lock_guard lock(mutex_);
  RoomNoticeRecord notice;
  auto s = db_.Prepare("SELECT content, welcome_message FROM room_notices WHERE room_id = ?1");
  s.BindAll(room_id);
  if (s.Step()) {
    notice.content = s.Text(0);
    notice.welcome_message = s.Text(1);
  }
  return notice;
}

EmojiAllowanceRecord Store::TakeEmojiAllowance(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  EmojiAllowanceRecord allowance;
  auto s = db_.Prepare("SELECT emoji_count, newly_unlocked FROM emoji_allowances WHERE uid = ?1");
  s.BindAll(uid);
  if (s.Step()) {
    allowance.emoji_count = static_cast<int>(s.Int(0));
    allowance.newly_unlocked = s.Int(1) != 0;
  }
  db_.Prepare("UPDATE emoji_allowances SET newly_unlocked = 0 WHERE uid = ?1").BindAll(uid).Run();
  auto bought = db_.Prepare("SELECT emoji_id FROM emoji_purchases WHERE uid = ?1 ORDER BY rowid");
  bought.BindAll(uid);
  while (bought.Step()) allowance.bought_emoji_ids.push_back(bought.Text(0));
  return allowance;
}

std::vector<GuardSeatRecord> Store::GuardSeats(std::int64_t host_uid) {
  std::lock_guard lock(mutex_);
  std::vector<GuardSeatRecord> guards;
  auto s = db_.Prepare(
      "SELECT u.token, u.nickname, u.avatar, g.level, g.days_left FROM guard_seats g "
      "JOIN users u ON u.uid = g.uid WHERE g.host_uid = ?1 "
      "ORDER BY CASE g.level WHEN 'gold' THEN 0 WHEN 'silver' THEN 1 ELSE 2 END, g.rowid");
  s.BindAll(host_uid);
  while (s.Step()) {
    guards.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))});
  }
  return guards;
}

std::vector<EmojiRecord> Store::Emojis() {
  std::lock_guard lock(mutex_);
  std::vector<EmojiRecord> emojis;
  auto s = db_.Prepare("SELECT " + ColumnList(kEmojiColumns) + " FROM emojis ORDER BY position");
  while (s.Step()) emojis.push_back(ReadRow(s, kEmojiColumns));
  return emojis;
}

}  // namespace talvo::service
