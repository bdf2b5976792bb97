#include "service/store.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "service/protocol.h"
#include "service/seed.h"

namespace talvo::service {
namespace {

constexpr int kSchemaVersion = 1;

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
CREATE TABLE IF NOT EXISTS sms_codes (
  mobile TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL, expires_at INTEGER NOT NULL,
  PRIMARY KEY (mobile, purpose));
CREATE TABLE IF NOT EXISTS auth_tokens (
  token TEXT PRIMARY KEY, mobile TEXT NOT NULL, expires_at INTEGER NOT NULL);
)sql";

constexpr std::string_view kUserColumns =
    "uid, user_id, mobile, nation_code, password_md5, token, access_token, nickname, avatar, "
    "gender, birthday, sign, wek_no, diamond_vip_level, god_id, is_auth, is_god, balance, "
    "need_sms, info_absent, password_absent, frozen";

UserRecord ReadUser(const SqliteStatement& s) {
  UserRecord u;
  u.uid = s.Int(0);
  u.user_id = s.Text(1);
  u.mobile = s.Text(2);
  u.nation_code = s.Text(3);
  u.password_md5 = s.Text(4);
  u.token = s.Text(5);
  u.access_token = s.Text(6);
  u.nickname = s.Text(7);
  u.avatar = s.Text(8);
  u.gender = s.Text(9);
  u.birthday = s.Text(10);
  u.sign = s.Text(11);
  u.wek_no = s.Text(12);
  u.diamond_vip_level = s.Text(13);
  u.god_id = s.Text(14);
  u.is_auth = static_cast<int>(s.Int(15));
  u.is_god = static_cast<int>(s.Int(16));
  u.balance = s.Int(17);
  u.need_sms = s.Int(18) != 0;
  u.info_absent = s.Int(19) != 0;
  u.password_absent = s.Int(20) != 0;
  u.frozen = s.Int(21) != 0;
  return u;
}

constexpr std::string_view kRoomSelect =
    "SELECT r.room_id, r.room_no, r.chat_room_id, r.title, r.tag, r.tag_color, r.theme_border, "
    "r.city_name, r.create_time, r.v_num, r.password, r.top_color, r.top_title, "
    "r.super_manager, r.seat_frame_url, r.background_url, r.mixed, r.total_income, r.templet, "
    "r.status, r.people_limit, r.online_count, r.is_top, r.host_is_manager, o.token, o.wek_no, "
    "o.avatar, o.nickname, o.gender, IFNULL(h.token, ''), IFNULL(h.nickname, '') "
    "FROM rooms r JOIN users o ON o.uid = r.owner_uid LEFT JOIN users h ON h.uid = r.host_uid ";

RoomRecord ReadRoom(const SqliteStatement& s) {
  RoomRecord r;
  r.room_id = s.Text(0);
  r.room_no = s.Text(1);
  r.chat_room_id = s.Int(2);
  r.title = s.Text(3);
  r.tag = s.Text(4);
  r.tag_color = s.Text(5);
  r.theme_border = s.Text(6);
  r.city_name = s.Text(7);
  r.create_time = s.Text(8);
  r.v_num = s.Text(9);
  r.password = s.Text(10);
  r.top_color = s.Text(11);
  r.top_title = s.Text(12);
  r.super_manager = s.Text(13);
  r.seat_frame_url = s.Text(14);
  r.background_url = s.Text(15);
  r.mixed = s.Text(16);
  r.total_income = s.Text(17);
  r.templet = static_cast<int>(s.Int(18));
  r.status = static_cast<int>(s.Int(19));
  r.people_limit = static_cast<int>(s.Int(20));
  r.online_count = static_cast<int>(s.Int(21));
  r.is_top = static_cast<int>(s.Int(22));
  r.host_is_manager = static_cast<int>(s.Int(23));
  r.owner_token = s.Text(24);
  r.owner_wek_no = s.Text(25);
  r.owner_avatar = s.Text(26);
  r.owner_nickname = s.Text(27);
  r.owner_gender = s.Text(28);
  r.host_token = s.Text(29);
  r.host_nickname = s.Text(30);
  return r;
}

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
  std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
  if (RAND_bytes(raw.data(), bytes) != 1) throw std::runtime_error("no random bytes");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : raw) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

std::string RandomSmsCode() {
  unsigned char raw[4];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes");
  const std::uint32_t value = (std::uint32_t{raw[0]} << 24 | std::uint32_t{raw[1]} << 16 |
                               std::uint32_t{raw[2]} << 8 | raw[3]) % 1000000;
  std::string code = std::to_string(value);
  return std::string(6 - code.size(), '0') + code;
}

Store::Store(const std::filesystem::path& db_path, const std::filesystem::path& static_dir)
    : db_(db_path) {
  std::lock_guard lock(mutex_);
  db_.Exec(kSchema);
  auto version = db_.Prepare("SELECT value FROM meta WHERE key = 'schema_version'");
  if (version.Step()) return;
  SqliteTransaction transaction(db_);
  SeedDemoData(db_, static_dir);
  db_.Prepare("INSERT INTO meta (key, value) VALUES ('schema_version', ?1)")
      .BindAll(std::to_string(kSchemaVersion))
      .Run();
  transaction.Commit();
}

std::optional<UserRecord> Store::FindUser(std::string_view column, std::string_view value) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT " + std::string(kUserColumns) + " FROM users WHERE " +
                       std::string(column) + " = ?1");
  s.BindAll(value);
  if (!s.Step()) return std::nullopt;
  UserRecord user = ReadUser(s);
  auto cats = db_.Prepare("SELECT cat_logo FROM god_categories WHERE uid = ?1 ORDER BY position");
  cats.BindAll(user.uid);
  while (cats.Step()) user.god_cat_logos.push_back(cats.Text(0));
  return user;
}

std::optional<UserRecord> Store::FindUserByMobile(std::string_view mobile) {
  return mobile.empty() ? std::nullopt : FindUser("mobile", mobile);
}

std::optional<UserRecord> Store::FindUserByToken(std::string_view token) {
  return token.empty() ? std::nullopt : FindUser("token", token);
}

std::string Store::RenewAccessToken(std::int64_t uid) {
  std::string token = RandomHex(16);
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET access_token = ?1 WHERE uid = ?2").BindAll(token, uid).Run();
  return token;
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
  auto s = db_.Prepare("SELECT id, template_id, template_name, order_no FROM room_tabs "
                       "ORDER BY CAST(order_no AS INTEGER), id");
  while (s.Step()) tabs.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3)});
  return tabs;
}

std::vector<RoomRecord> Store::QueryRooms(std::string_view where_order,
                                          const std::vector<std::string>& args) {
  std::vector<RoomRecord> rooms;
  auto s = db_.Prepare(std::string(kRoomSelect) + std::string(where_order));
  for (std::size_t i = 0; i < args.size(); ++i) s.Bind(static_cast<int>(i + 1), args[i]);
  while (s.Step()) rooms.push_back(ReadRoom(s));
  auto admins = db_.Prepare("SELECT u.token FROM room_admins a JOIN users u ON u.uid = a.uid "
                            "WHERE a.room_id = ?1 ORDER BY a.rowid");
  for (auto& room : rooms) {
    admins.Reset();
    admins.BindAll(room.room_id);
    while (admins.Step()) room.admin_tokens.push_back(admins.Text(0));
  }
  return rooms;
}

std::vector<RoomRecord> Store::ListRooms(const RoomQuery& query) {
  const std::string page = " LIMIT " + std::to_string(std::max(0, query.limit)) + " OFFSET " +
                           std::to_string(std::max(0, query.offset));
  std::lock_guard lock(mutex_);
  switch (query.kind) {
    case RoomQuery::Kind::kHot:
      return QueryRooms("WHERE r.status = 1 ORDER BY r.is_top DESC, r.online_count DESC, "
                        "r.room_id" + page, {});
    case RoomQuery::Kind::kCollected:
      return QueryRooms("JOIN collects c ON c.room_id = r.room_id WHERE c.uid = ?1 "
                        "ORDER BY c.rowid" + page, {std::to_string(query.user_uid)});
    case RoomQuery::Kind::kTemplate:
      return QueryRooms("WHERE r.status = 1 AND r.templet = ?1 ORDER BY r.online_count DESC, "
                        "r.room_id" + page, {std::to_string(query.templet)});
    case RoomQuery::Kind::kAll:
      break;
  }
  return QueryRooms("WHERE r.status = 1 ORDER BY r.room_id" + page, {});
}

std::optional<RoomRecord> Store::FindRoom(std::string_view room_id) {
  std::lock_guard lock(mutex_);
  auto rooms = QueryRooms("WHERE r.room_id = ?1", {std::string(room_id)});
  if (rooms.empty()) return std::nullopt;
  return rooms.front();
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

bool Store::OwnsRoom(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM rooms WHERE owner_uid = ?1");
  s.BindAll(uid);
  return s.Step();
}

std::vector<GiftRecord> Store::Gifts(bool free) {
  std::lock_guard lock(mutex_);
  std::vector<GiftRecord> gifts;
  auto s = db_.Prepare(
      "SELECT id, title, price, sort, gif_img, gift_img, create_time, doublehit_time, "
      "doublethre_time, is_doublehit, status, type, animation_type, animation_url, "
      "is_fullscreen, is_available FROM gifts WHERE free = ?1 "
      "ORDER BY CAST(sort AS INTEGER), id");
  s.BindAll(free ? 1 : 0);
  while (s.Step()) {
    GiftRecord g{s.Text(0),  s.Text(1),  s.Text(2),  s.Text(3),  s.Text(4),  s.Text(5),
                 s.Text(6),  s.Text(7),  s.Text(8),  s.Text(9),  s.Text(10), s.Text(11),
                 s.Text(12), s.Text(13), s.Text(14), s.Text(15), free};
    gifts.push_back(std::move(g));
  }
  return gifts;
}

std::vector<EmojiRecord> Store::Emojis() {
  std::lock_guard lock(mutex_);
  std::vector<EmojiRecord> emojis;
  auto s = db_.Prepare("SELECT id, name, need_unlock, gif_url, jpg_url, emotion_type, price, "
                       "time_span FROM emojis ORDER BY position");
  while (s.Step()) {
    emojis.push_back(
        {s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6), s.Text(7)});
  }
  return emojis;
}

}  // namespace talvo::service
