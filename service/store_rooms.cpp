// The store's rooms: tabs, list pages, finding and opening rooms, their notices, admins,
// blacklists, listed hosts and collections.
#include "service/store.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "service/seed.h"
#include "service/store_internal.h"

namespace talvo::service {
using namespace store_detail;

// Tabs are sorted by the number in order_no, not by its text, so "10" follows "9"; the id settles
// equal numbers. Read on the thread's own connection, without mutex_.
std::vector<RoomTabRecord> Store::RoomTabs() {
  static const std::string kSql = "SELECT " + ColumnList(kRoomTabColumns) +
                                  " FROM room_tabs ORDER BY CAST(order_no AS INTEGER), id";
  std::vector<RoomTabRecord> tabs;
  auto& s = Reader().Kept(kSql);
  while (s.Step()) tabs.push_back(ReadRow(s, kRoomTabColumns));
  s.Reset();
  return tabs;
}

// Takes no lock although it uses db_, so the caller must hold mutex_. The text in where_order
// follows the joins directly and may hold only SQL fixed in the code; values go into args.
std::vector<RoomRecord> Store::QueryRooms(std::string_view where_order,
                                          const std::vector<std::string>& args) {
  std::vector<RoomRecord> rooms;
  auto s = db_.Prepare("SELECT " + ColumnList(kRoomColumns) + std::string(kRoomJoin) +
                       std::string(where_order));
  // SQLite numbers parameters from 1, so args[0] is ?1.
  for (std::size_t i = 0; i < args.size(); ++i) s.Bind(static_cast<int>(i + 1), args[i]);
  while (s.Step()) rooms.push_back(ReadRow(s, kRoomColumns));
  auto admins = db_.Prepare("SELECT u.token FROM room_admins a JOIN users u ON u.uid = a.uid "
                            "WHERE a.room_id = ?1 ORDER BY a.rowid");
  for (auto& room : rooms) {
    // A statement that has been stepped must be reset before it can be bound again. Preparing it
    // once and resetting it for each room saves compiling the same SQL for every room.
    admins.Reset();
    admins.BindAll(room.room_id);
    while (admins.Step()) room.admin_tokens.push_back(admins.Text(0));
  }
  return rooms;
}

std::vector<RoomRecord> Store::ListRooms(const RoomQuery& query) {
  std::vector<RoomRecord> rooms;
  // Viewer 0 is passed because the collected flag is dropped here; only the rooms are moved out.
  for (auto& listed : ListRoomPage(query, 0)) rooms.push_back(std::move(listed.room));
  return rooms;
}

// One statement returns the room, the viewer's collected flag and the admins' tokens, so a page
// needs no further query per room, unlike QueryRooms. The viewer and the owner of a collected list
// are separate parameters and may differ.
std::vector<ListedRoom> Store::ListRoomPage(const RoomQuery& query, std::int64_t viewer_uid) {
  // ?1 the viewer, ?2 the page's size, ?3 its offset, ?4 the list's own argument. Each order
  // has its index (the schema's rooms_*_order); the hot list's index leaves the benchmark rooms
  // out, so its condition names their template as the index does.
  static const std::string kColumns =
      "SELECT " + ColumnList(kRoomColumns) +
      ", EXISTS (SELECT 1 FROM collects v WHERE v.uid = ?1 AND v.room_id = r.room_id)"
      ", (SELECT group_concat(token, char(31)) FROM (SELECT u.token FROM room_admins a "
      "JOIN users u ON u.uid = a.uid WHERE a.room_id = r.room_id ORDER BY a.rowid))";
  // Each list below adds its own condition, order and paging to this text. They are static, so
  // they are put together once and every call passes the same SQL to Kept.
  static const std::string kSelect = kColumns + std::string(kRoomJoin);
  // The orders end in room_id, or use the rowid of collects, so rooms with equal counts keep their
  // places from one page to the next.
  static const std::string kPage = " LIMIT ?2 OFFSET ?3";
  // Named: without statistics the planner prefers the status index and sorts every open room.
  static const std::string kHotJoin = [] {
    // The hint has to follow the table's alias, so it goes in before the first JOIN: "FROM rooms r
    // INDEXED BY rooms_hot_order JOIN users o". SQLite refuses to prepare the statement if that
    // index is missing or can't serve the query, so the index and the condition in kHot must
    // change together.
    std::string join(kRoomJoin);
    return join.insert(join.find(" JOIN"), " INDEXED BY rooms_hot_order");
  }();
  static const std::string kHot = kColumns + kHotJoin + "WHERE r.status = 1 AND r.templet <> " +
                                  std::to_string(kBenchTemplet) +
                                  " ORDER BY r.is_top DESC, r.online_count DESC, r.room_id" + kPage;
  // No status condition here, unlike the other lists: a collected room stays listed whatever its
  // status, in the order the rooms were collected.
  static const std::string kCollected = kSelect +
                                        "JOIN collects c ON c.room_id = r.room_id WHERE c.uid = ?4 "
                                        "ORDER BY c.rowid" + kPage;
  static const std::string kTemplate = kSelect +
                                       "WHERE r.status = 1 AND r.templet = ?4 "
                                       "ORDER BY r.online_count DESC, r.room_id" + kPage;
  static const std::string kAll = kSelect + "WHERE r.status = 1 ORDER BY r.room_id" + kPage;

  // The pointer also tells later which statement was chosen, which decides whether ?4 is bound.
  const std::string* sql = &kAll;
  std::int64_t argument = 0;
  switch (query.kind) {
    case RoomQuery::Kind::kHot: sql = &kHot; break;
    case RoomQuery::Kind::kCollected: sql = &kCollected; argument = query.user_uid; break;
    case RoomQuery::Kind::kTemplate: sql = &kTemplate; argument = query.templet; break;
    case RoomQuery::Kind::kAll: break;
  }
  SqliteStatement& s = Reader().Kept(*sql);
  s.Bind(1, viewer_uid);
  // SQLite reads a negative LIMIT as no limit, so -1 would return every room; raised to 0 it gives
  // an empty page.
  s.Bind(2, static_cast<std::int64_t>(std::max(0, query.limit)));
  s.Bind(3, static_cast<std::int64_t>(std::max(0, query.offset)));
  // Only these two texts contain ?4, and binding a parameter that a statement doesn't have is an
  // error in SQLite.
  if (sql == &kCollected || sql == &kTemplate) s.Bind(4, argument);
  // ReadRow uses the first 31 columns, 0 to 30, so this index, 31, is the collected flag and the
  // next, 32, the joined tokens. Taken from the table's size, it moves along when a column is
  // added.
  constexpr int kRead = static_cast<int>(std::size(kRoomColumns));
  // A page's rooms are reserved for at once, not moved as the vector grows (up to the
  // largest page a list asks for).
  constexpr int kMaxReservedRooms = 200;
  std::vector<ListedRoom> page;
  // The clamp keeps a negative limit from becoming a huge unsigned size, and a very large one from
  // reserving memory for rooms that may not exist. A limit of 500 reserves 200 and the vector
  // grows if needed.
  page.reserve(static_cast<std::size_t>(std::clamp(query.limit, 0, kMaxReservedRooms)));
  while (s.Step()) {
    ListedRoom listed{ReadRow(s, kRoomColumns), s.Int(kRead) != 0};
    const std::string admins = s.Text(kRead + 1);
    // Splits the tokens at the separator that group_concat put between them. For "ab", separator,
    // "cd", the first pass takes 0 to 2 and continues at 3; the second finds no separator, takes
    // the rest up to 5 and ends the loop at 6. An empty text adds no token.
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
  // Room commands name the room by its chat-room id (the client's "roomId"), the main API by
  // its room id; the two ranges never meet. Read without the writers' lock: a voice login on
  // the relay's thread asks for its room and must not wait behind a write.
  return ReadRoom(room_id);
}

// Matches either kind of id with one parameter, and returns nullopt if neither fits. The
// statements are kept on the thread's connection, so each must be reset after its read.
std::optional<RoomRecord> Store::ReadRoom(std::string_view id) {
  static const std::string kSql = "SELECT " + ColumnList(kRoomColumns) + std::string(kRoomJoin) +
                                  "WHERE r.room_id = ?1 OR r.chat_room_id = ?1";
  Connection& reader = Reader();
  auto& s = reader.Kept(kSql);
  s.BindAll(std::string(id));
  std::optional<RoomRecord> room;
  if (s.Step()) room = ReadRow(s, kRoomColumns);
  s.Reset();  // ends the read
  if (!room) return room;
  auto& admins = reader.Kept("SELECT u.token FROM room_admins a JOIN users u ON u.uid = a.uid "
                             "WHERE a.room_id = ?1 ORDER BY a.rowid");
  // Bound to the id from the row, not to the argument, which may have been the chat-room id;
  // room_admins knows only the room id.
  admins.BindAll(room->room_id);
  while (admins.Step()) room->admin_tokens.push_back(admins.Text(0));
  admins.Reset();
  return room;
}

// Matches the chat-room id alone, whereas FindRoom accepts both ids, and reads on the shared
// connection under the lock.
std::optional<RoomRecord> Store::FindRoomByChatRoom(std::int64_t chat_room_id) {
  std::lock_guard lock(mutex_);
  auto rooms = QueryRooms("WHERE r.chat_room_id = ?1", {std::to_string(chat_room_id)});
  if (rooms.empty()) return std::nullopt;
  return rooms.front();
}

// The lookup tells a missing room, which returns false, from an existing one; setting the status a
// room already has still returns true.
bool Store::SetRoomStatus(std::string_view room_id, int status) {
  std::lock_guard lock(mutex_);
  auto found = db_.Prepare("SELECT 1 FROM rooms WHERE room_id = ?1");
  found.BindAll(room_id);
  if (!found.Step()) return false;
  db_.Prepare("UPDATE rooms SET status = ?2 WHERE room_id = ?1").BindAll(room_id, status).Run();
  return true;
}

// A user's existing room is reused: it gets the new title and templet and is opened again, keeping
// its ids. The user needs a row in users, because the final read joins the owner and takes the
// first result without a check.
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
    // New ids continue from the highest ones: a largest room_id of 1005 gives 1006. The cast
    // compares the text ids as numbers, so "999" doesn't rank above "1000". The lock is held from
    // here to the insert, so two new rooms can't take the same ids.
    auto next = db_.Prepare(
        "SELECT MAX(CAST(room_id AS INTEGER)) + 1, MAX(CAST(room_no AS INTEGER)) + 1, "
        "MAX(chat_room_id) + 1 FROM rooms");
    next.Step();
    room_id = std::to_string(next.Int(0));
    // ?4 is used twice, so the owner starts out as the room's host as well.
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

// Also sets status to 1, so saving the information opens a closed room, as OpenOwnRoom does.
void Store::UpdateRoomInfo(std::string_view room_id, std::string_view title, std::string_view tag,
                           int templet) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE rooms SET title = ?2, tag = ?3, templet = ?4, status = 1 WHERE room_id = ?1")
      .BindAll(room_id, title, tag, templet)
      .Run();
}

void Store::SetRoomPassword(std::string_view room_id, std::string_view password) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("UPDATE rooms SET password = ?2 WHERE room_id = ?1");
  s.BindAll(std::string(room_id), std::string(password));
  s.Run();
}

// A host_uid of 0 clears the host: NULLIF stores NULL, the left join in kRoomJoin then finds
// nobody, and the host's fields read as empty text.
void Store::SetRoomHost(std::string_view room_id, std::int64_t host_uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE rooms SET host_uid = NULLIF(?2, 0) WHERE room_id = ?1")
      .BindAll(room_id, host_uid)
      .Run();
}

// Nullopt means that the user owns no room, which a status value alone couldn't express.
std::optional<int> Store::OwnRoomStatus(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT status FROM rooms WHERE owner_uid = ?1");
  s.BindAll(uid);
  if (!s.Step()) return std::nullopt;
  return static_cast<int>(s.Int(0));
}

// A room without a notice row gives a record with its default values, so callers can't tell it
// from a notice saved empty.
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

// The title belongs to the rooms table and the other two texts to room_notices, so two statements
// run under one lock. The second creates the notice row the first time and overwrites it later.
void Store::UpdateRoomNotice(std::string_view room_id, std::string_view title, std::string_view content,
                             std::string_view welcome_message) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE rooms SET title = ?2 WHERE room_id = ?1").BindAll(room_id, title).Run();
  db_.Prepare(
         "INSERT INTO room_notices (room_id, content, welcome_message) VALUES (?1, ?2, ?3) "
         "ON CONFLICT(room_id) DO UPDATE SET content = ?2, welcome_message = ?3")
      .BindAll(room_id, content, welcome_message)
      .Run();
}

// Marking twice, or clearing a mark that isn't there, does nothing.
void Store::MarkRoomEntered(std::int64_t uid, std::string_view room_id, bool entered) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(entered ? "INSERT OR IGNORE INTO room_entries (uid, room_id) VALUES (?1, ?2)"
                               : "DELETE FROM room_entries WHERE uid = ?1 AND room_id = ?2");
  s.BindAll(uid, std::string(room_id));
  s.Run();
}

bool Store::HasEnteredRoom(std::int64_t uid, std::string_view room_id) {
  // Without the writers' lock, as FindRoom: the voice login asks.
  auto& s = Reader().Kept("SELECT 1 FROM room_entries WHERE uid = ?1 AND room_id = ?2");
  s.BindAll(uid, std::string(room_id));
  const bool entered = s.Step();
  // The result is copied out first, since resetting the statement ends its row and its read.
  s.Reset();
  return entered;
}

// A room whose number equals the text comes first, then the busiest of those whose title contains
// it, up to 200. Status isn't checked, so closed rooms are found as well.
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

// The table name is joined into the SQL, as names can't be bound, so it must come from the code;
// the callers here pass literals. Returns true only if a row was added or removed, so repeating a
// call gives false.
bool Store::SetRoomUser(std::string_view table, std::string_view room_id, std::int64_t uid,
                        bool on) {
  std::lock_guard lock(mutex_);
  const std::string name(table);
  auto s = db_.Prepare(on ? "INSERT OR IGNORE INTO " + name + " (room_id, uid) VALUES (?1, ?2)"
                          : "DELETE FROM " + name + " WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(std::string(room_id), uid);
  s.Run();
  // changes() reports the last write on this connection, so it must be read before the lock is
  // released and another write replaces the count.
  auto changes = db_.Prepare("SELECT changes()");
  return changes.Step() && changes.Int(0) > 0;
}

// Users come back in the order their rows were added to the list table: the subquery in ORDER BY
// looks up each user's rowid there, since the IN condition gives no order of its own.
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

bool Store::SetRoomAdmin(std::string_view room_id, std::int64_t uid, bool admin) {
  return SetRoomUser("room_admins", room_id, uid, admin);
}

bool Store::IsBlacklisted(std::string_view room_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM room_blacklist WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(room_id, uid);
  return s.Step();
}

bool Store::SetBlacklisted(std::string_view room_id, std::int64_t uid, bool listed,
                           std::string_view reason) {
  // Returns before the lock is taken, because SetRoomUser takes mutex_ itself.
  if (!listed) return SetRoomUser("room_blacklist", room_id, uid, false);
  std::lock_guard lock(mutex_);
  // Banned again: the latest reason is the one kept.
  db_.Prepare("INSERT INTO room_blacklist (room_id, uid, reason) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (room_id, uid) DO UPDATE SET reason = excluded.reason")
      .BindAll(std::string(room_id), uid, std::string(reason))
      .Run();
  // The update of an existing row counts as a change, so banning someone again returns true,
  // whereas SetRoomUser gives false when a user is already listed.
  auto changes = db_.Prepare("SELECT changes()");
  return changes.Step() && changes.Int(0) > 0;
}

// Nullopt means not banned, while an empty string is a ban without a reason; test for the value's
// presence, not for its text.
std::optional<std::string> Store::BanReason(std::string_view room_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT reason FROM room_blacklist WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(std::string(room_id), uid);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

std::vector<UserRecord> Store::Blacklist(std::string_view room_id) {
  return RoomUsers("room_blacklist", room_id);
}

// Adding doesn't go through SetRoomUser because the row needs its pending flag. True means a new
// row was added or an existing one removed; a host already listed gives false, whether pending or
// confirmed.
bool Store::SetListedHost(std::string_view room_id, std::int64_t uid, bool listed) {
  if (!listed) return SetRoomUser("room_hosts", room_id, uid, false);
  std::lock_guard lock(mutex_);
  // A new host waits for the service's confirmation; one listed already keeps his state.
  db_.Prepare("INSERT OR IGNORE INTO room_hosts (room_id, uid, pending) VALUES (?1, ?2, 1)")
      .BindAll(std::string(room_id), uid)
      .Run();
  auto changes = db_.Prepare("SELECT changes()");
  return changes.Step() && changes.Int(0) > 0;
}

// The condition on pending makes this a one-time step: the first confirmation returns true, while
// a repeated one, or one for a user who isn't listed, matches no row and returns false.
bool Store::ConfirmListedHost(std::string_view room_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE room_hosts SET pending = 0 WHERE room_id = ?1 AND uid = ?2 AND pending = 1")
      .BindAll(std::string(room_id), uid)
      .Run();
  auto changes = db_.Prepare("SELECT changes()");
  return changes.Step() && changes.Int(0) > 0;
}

// Three answers: nullopt for a user who isn't listed, true for one waiting for confirmation and
// false for a confirmed host. Test has_value before the flag, or the first and last look alike.
std::optional<bool> Store::ListedHostPending(std::string_view room_id, std::int64_t uid) {
  // Asked for every user a search finds, on the request threads: the thread's own connection.
  auto& s = Reader().Kept("SELECT pending FROM room_hosts WHERE room_id = ?1 AND uid = ?2");
  s.BindAll(std::string(room_id), uid);
  std::optional<bool> pending;
  if (s.Step()) pending = s.Int(0) != 0;
  s.Reset();
  return pending;
}

// Pending hosts are included, since RoomUsers doesn't look at the flag; ListedHostPending tells
// them apart.
std::vector<UserRecord> Store::ListedHosts(std::string_view room_id) {
  return RoomUsers("room_hosts", room_id);
}

}  // namespace talvo::service
