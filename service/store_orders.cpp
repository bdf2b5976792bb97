// The store's dispatch orders, audition records and guard seats.
#include <string>

#include "service/store.h"

namespace talvo::service {
namespace {

// The order of these names is a contract with ReadOrder, which reads by position, and with the
// INSERT in StartDispatchOrder, whose values follow the same order. Change all three together.
constexpr char kOrderColumns[] =
    "id, room_id, host_uid, cat_name, god_gender, god_num, pages, running, close_reason, started_at";

// The statement must already stand on a row, and its SELECT must use kOrderColumns unchanged.
DispatchOrderRecord ReadOrder(const SqliteStatement& s) {
  DispatchOrderRecord order;
  order.id = s.Text(0);
  order.room_id = s.Text(1);
  order.host_uid = s.Int(2);
  order.cat_name = s.Text(3);
  order.god_gender = s.Text(4);
  order.god_num = static_cast<int>(s.Int(5));
  order.pages = static_cast<int>(s.Int(6));
  order.running = s.Int(7) != 0;
  order.close_reason = s.Text(8);
  order.started_at = s.Int(9);
  return order;
}

}  // namespace

// Gold guards come first, then silver, then any other level; within a level the earlier inserted
// row leads. Seats with no days left are listed too, unlike in GuardSeatOf.
std::vector<GuardSeatRecord> Store::GuardSeats(std::int64_t host_uid) {
  std::lock_guard lock(mutex_);
  std::vector<GuardSeatRecord> guards;
  auto s = db_.Prepare(
      "SELECT u.token, u.nickname, u.avatar, g.level, g.days_left FROM guard_seats g "
      "JOIN users u ON u.uid = g.uid WHERE g.host_uid = ?1 "
      "ORDER BY CASE g.level WHEN 'gold' THEN 0 WHEN 'silver' THEN 1 ELSE 2 END, g.rowid");
  s.BindAll(host_uid);
  while (s.Step()) {
    // The braces fill the record in its declared member order, so the SELECT's columns must keep
    // that order.
    guards.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))});
  }
  return guards;
}

// A seat whose days have run out counts as none: its row may still exist, but the result is
// nullopt.
std::optional<GuardSeatRecord> Store::GuardSeatOf(std::int64_t host_uid, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT u.token, u.nickname, u.avatar, g.level, g.days_left FROM guard_seats g "
      "JOIN users u ON u.uid = g.uid WHERE g.host_uid = ?1 AND g.uid = ?2 AND g.days_left > 0");
  s.BindAll(host_uid, uid);
  if (!s.Step()) return std::nullopt;
  return GuardSeatRecord{s.Text(0), s.Text(1), s.Text(2), s.Text(3), static_cast<int>(s.Int(4))};
}

// Days add up only while a seat of the same level is still running. With 5 gold days left, 30 more
// gold days give 35, but 30 silver days replace them and leave 30 silver. SQLite evaluates the
// right-hand sides against the old row, so the comparison sees the old level although the same
// statement sets the new one.
void Store::AddGuardSeatDays(std::int64_t host_uid, std::int64_t uid, std::string_view level, int days) {
  std::lock_guard lock(mutex_);
  db_.Prepare(
         "INSERT INTO guard_seats (host_uid, uid, level, days_left) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (host_uid, uid) DO UPDATE SET days_left = CASE WHEN level = excluded.level "
         "AND days_left > 0 THEN days_left + excluded.days_left ELSE excluded.days_left END, "
         "level = excluded.level")
      .BindAll(host_uid, uid, level, days)
      .Run();
}

// Unlike AddGuardSeatDays this overwrites level and days whatever the seat held before, so the
// caller's day count is final.
void Store::SetGuardSeat(std::int64_t host_uid, std::int64_t uid, std::string_view level, int days) {
  std::lock_guard lock(mutex_);
  db_.Prepare(
         "INSERT INTO guard_seats (host_uid, uid, level, days_left) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (host_uid, uid) DO UPDATE SET level = excluded.level, days_left = excluded.days_left")
      .BindAll(host_uid, uid, level, days)
      .Run();
}

DispatchOrderRecord Store::StartDispatchOrder(std::string_view room_id, std::int64_t host_uid,
                                              std::string_view cat_name, std::string_view god_gender,
                                              int god_num, std::int64_t now) {
  // Built before the lock is taken, so the id is generated and the texts are copied without
  // holding up other users of the connection. A new order starts running, at page 1 and with no
  // close reason; the SQL below writes the same running and close_reason values as literals.
  DispatchOrderRecord order{RandomHex(8), std::string(room_id), host_uid, std::string(cat_name),
                            std::string(god_gender), god_num, 1, true, "", now};
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT INTO dispatch_orders (" + std::string(kOrderColumns) +
              ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, '', ?8)")
      .BindAll(order.id, order.room_id, host_uid, order.cat_name, order.god_gender, god_num, order.pages, now)
      .Run();
  return order;
}

std::optional<DispatchOrderRecord> Store::FindDispatchOrder(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT " + std::string(kOrderColumns) + " FROM dispatch_orders WHERE id = ?1");
  s.BindAll(id);
  if (!s.Step()) return std::nullopt;
  return ReadOrder(s);
}

// An empty room_id switches the filter off and returns the orders of all rooms. Stopped orders are
// included, in rowid order.
std::vector<DispatchOrderRecord> Store::DispatchOrders(std::string_view room_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT " + std::string(kOrderColumns) +
                       " FROM dispatch_orders WHERE ?1 = '' OR room_id = ?1 ORDER BY rowid");
  s.BindAll(room_id);
  std::vector<DispatchOrderRecord> orders;
  while (s.Step()) orders.push_back(ReadOrder(s));
  return orders;
}

void Store::SetDispatchPages(std::string_view id, int pages) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE dispatch_orders SET pages = ?2 WHERE id = ?1").BindAll(id, pages).Run();
}

// The row is kept and only marked as stopped, so the order can still be found and still counts in
// CountDispatchOrders. Stopping again replaces the reason.
void Store::StopDispatchOrder(std::string_view id, std::string_view reason) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE dispatch_orders SET running = 0, close_reason = ?2 WHERE id = ?1").BindAll(id, reason).Run();
}

// Running and stopped orders both count, and one started exactly at since is included.
int Store::CountDispatchOrders(std::string_view room_id, std::int64_t host_uid, std::int64_t since) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT COUNT(*) FROM dispatch_orders WHERE room_id = ?1 AND host_uid = ?2 AND started_at >= ?3");
  s.BindAll(room_id, host_uid, since);
  return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// REPLACE deletes the clashing row and inserts a new one, so a push saved again can move later in
// the rowid order that DispatchPushes returns.
void Store::SaveDispatchPush(std::string_view dispatch_id, int page, std::string_view keys) {
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT OR REPLACE INTO dispatch_pushes (dispatch_id, page, keys) VALUES (?1, ?2, ?3)")
      .BindAll(dispatch_id, page, keys)
      .Run();
}

// An empty dispatch_id returns the pushes of every order.
std::vector<DispatchPushRecord> Store::DispatchPushes(std::string_view dispatch_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT dispatch_id, page, keys FROM dispatch_pushes WHERE ?1 = '' OR dispatch_id = ?1 ORDER BY rowid");
  s.BindAll(dispatch_id);
  std::vector<DispatchPushRecord> pushes;
  while (s.Step()) pushes.push_back({s.Text(0), static_cast<int>(s.Int(1)), s.Text(2)});
  return pushes;
}

// The fallback stands in for a missing row only; a stored 0 is returned as 0.
int Store::DispatchPlayers(std::string_view gender, int fallback) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT players FROM dispatch_players WHERE gender = ?1");
  s.BindAll(gender);
  return s.Step() ? static_cast<int>(s.Int(0)) : fallback;
}

void Store::SetDispatchPlayers(std::string_view gender, int players) {
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT OR REPLACE INTO dispatch_players (gender, players) VALUES (?1, ?2)")
      .BindAll(gender, players)
      .Run();
}

// A second save for the same order and user changes the type in place. The row keeps its rowid, so
// its place in AuditionRecords doesn't move, as it could with REPLACE.
void Store::SaveAuditionRecord(std::string_view dispatch_id, std::int64_t uid, int type) {
  std::lock_guard lock(mutex_);
  db_.Prepare(
         "INSERT INTO audition_records (dispatch_id, uid, type) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (dispatch_id, uid) DO UPDATE SET type = excluded.type")
      .BindAll(dispatch_id, uid, type)
      .Run();
}

// The join replaces the uid with the user's token, and leaves out records whose user no longer has
// an account row. An empty dispatch_id returns all orders' records.
std::vector<AuditionRecord> Store::AuditionRecords(std::string_view dispatch_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT a.dispatch_id, u.token, a.type FROM audition_records a JOIN users u ON u.uid = a.uid "
      "WHERE ?1 = '' OR a.dispatch_id = ?1 ORDER BY a.rowid");
  s.BindAll(dispatch_id);
  std::vector<AuditionRecord> records;
  while (s.Step()) records.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2))});
  return records;
}

}  // namespace talvo::service
