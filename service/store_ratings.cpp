// The store's order bosses and the ratings they give their orders.
#include <string>

#include "service/store.h"

namespace talvo::service {

// If several orders are running, the one started last wins, and the higher rowid settles equal
// times.
std::optional<DispatchOrderRecord> Store::RunningDispatchOrder(std::string_view room_id) {
  std::string id;
  {
    // The lock covers only the search for the id, because FindDispatchOrder takes mutex_ itself.
    // The order is read afresh there, so the record shows its state at that second read.
    std::lock_guard lock(mutex_);
    auto s = db_.Prepare(
        "SELECT id FROM dispatch_orders WHERE room_id = ?1 AND running = 1 ORDER BY started_at DESC, rowid DESC "
        "LIMIT 1");
    s.BindAll(room_id);
    if (!s.Step()) return std::nullopt;
    id = s.Text(0);
  }
  return FindDispatchOrder(id);
}

// Adding the same boss twice leaves one row and raises no error.
void Store::AddOrderBoss(std::string_view dispatch_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT OR IGNORE INTO order_bosses (dispatch_id, uid) VALUES (?1, ?2)").BindAll(dispatch_id, uid).Run();
}

bool Store::IsOrderBoss(std::string_view dispatch_id, std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM order_bosses WHERE dispatch_id = ?1 AND uid = ?2");
  s.BindAll(dispatch_id, uid);
  return s.Step();
}

// The first rating stands: a second one from the same user for the same order returns false and
// changes nothing. The lookup and the insert share one lock, so two simultaneous ratings can't
// both find the place free.
bool Store::SaveOrderRating(std::string_view dispatch_id, std::int64_t uid, std::string_view room_id, int score,
                            std::string_view advise, std::int64_t now) {
  std::lock_guard lock(mutex_);
  {
    auto s = db_.Prepare("SELECT 1 FROM order_ratings WHERE dispatch_id = ?1 AND uid = ?2");
    s.BindAll(dispatch_id, uid);
    if (s.Step()) return false;
  }
  db_.Prepare(
         "INSERT INTO order_ratings (dispatch_id, uid, room_id, score, advise, rated_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .BindAll(dispatch_id, uid, room_id, score, advise, now)
      .Run();
  return true;
}

// An empty room_id returns the ratings of all rooms, in rowid order. A rating whose user has no
// account row is left out by the join.
std::vector<OrderRatingRecord> Store::OrderRatings(std::string_view room_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT r.dispatch_id, r.room_id, u.token, r.score, r.advise FROM order_ratings r "
      "JOIN users u ON u.uid = r.uid WHERE ?1 = '' OR r.room_id = ?1 ORDER BY r.rowid");
  s.BindAll(room_id);
  std::vector<OrderRatingRecord> ratings;
  while (s.Step()) ratings.push_back({s.Text(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)), s.Text(4)});
  return ratings;
}

}  // namespace talvo::service
