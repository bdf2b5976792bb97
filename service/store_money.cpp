// The store's money: gifts, balances and the rooms' income.
#include "service/store.h"

#include <limits>

#include "service/store_internal.h"

namespace talvo::service {
using namespace store_detail;

// The order column is cast because a text comparison would put "10" before "9"; gifts with equal
// sort values fall back to their id, which keeps the list stable.
std::vector<GiftRecord> Store::Gifts(bool free) {
  std::lock_guard lock(mutex_);
  std::vector<GiftRecord> gifts;
  auto s = db_.Prepare("SELECT " + ColumnList(kGiftColumns) +
                       " FROM gifts WHERE free = ?1 ORDER BY CAST(sort AS INTEGER), id");
  s.BindAll(free ? 1 : 0);
  while (s.Step()) gifts.push_back(ReadRow(s, kGiftColumns));
  return gifts;
}

bool Store::TakeDiamonds(std::int64_t uid, std::int64_t diamonds) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT balance FROM users WHERE uid = ?1");
  s.BindAll(uid);
  // Step comes first, as the balance can be read only from a found row. With a balance of 100,
  // taking 100 leaves 0 and taking 101 is refused without a write. The check and the update share
  // one lock, so two spenders can't both pass on the same balance.
  if (!s.Step() || diamonds < 0 || s.Int(0) < diamonds) return false;
  auto take = db_.Prepare("UPDATE users SET balance = balance - ?2 WHERE uid = ?1");
  take.BindAll(uid, diamonds);
  take.Run();
  return true;
}

bool Store::AddDiamonds(std::int64_t uid, std::int64_t diamonds) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT balance FROM users WHERE uid = ?1");
  s.BindAll(uid);
  // The limit is tested by subtraction because the sum itself could overflow. A negative amount is
  // refused before that, which keeps the subtraction in range.
  if (!s.Step() || diamonds < 0 || s.Int(0) > std::numeric_limits<std::int64_t>::max() - diamonds) return false;
  db_.Prepare("UPDATE users SET balance = balance + ?2 WHERE uid = ?1").BindAll(uid, diamonds).Run();
  return true;
}

void Store::SetBalance(std::int64_t uid, std::int64_t diamonds) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET balance = ?2 WHERE uid = ?1").BindAll(uid, diamonds).Run();
}

// The income is kept as text, so it is cast to a number, added to and cast back: "120" plus 30 is
// stored as "150". Returns the new total, or 0 when the room doesn't exist.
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

}  // namespace talvo::service
