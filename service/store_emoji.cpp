// The store's emojis: the catalogue, purchases and the daily allowance.
#include "service/store.h"

#include <algorithm>

#include "service/store_internal.h"

namespace talvo::service {
using namespace store_detail;

// Reads the emoji catalogue and keeps each account's purchases and allowance in SQLite. Every
// method holds mutex_ throughout and works on the writer's connection, so its statements never
// interleave with another caller's. A purchase is one row per account and emoji whose expires_at
// is in seconds, with 0 meaning for ever. Lapsed rows are not deleted here; the reading queries
// skip them by comparing with the current time.
std::vector<EmojiRecord> Store::Emojis() {
  std::lock_guard lock(mutex_);
  std::vector<EmojiRecord> emojis;
  auto s = db_.Prepare("SELECT " + ColumnList(kEmojiColumns) + " FROM emojis ORDER BY position");
  while (s.Step()) emojis.push_back(ReadRow(s, kEmojiColumns));
  return emojis;
}

std::optional<EmojiRecord> Store::FindEmoji(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT " + ColumnList(kEmojiColumns) + " FROM emojis WHERE id = ?1");
  s.BindAll(id);
  if (!s.Step()) return std::nullopt;
  // The same column list builds the SELECT and reads the row, which keeps the two in step.
  return ReadRow(s, kEmojiColumns);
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
  // Cleared only after the mark was read above, so one call reports it and the next does not. An
  // account without a row is left without one.
  db_.Prepare("UPDATE emoji_allowances SET newly_unlocked = 0 WHERE uid = ?1").BindAll(uid).Run();
  // Upserts keep a row's rowid, so renewing an emoji does not move it in this order.
  auto bought = db_.Prepare(
      "SELECT emoji_id FROM emoji_purchases WHERE uid = ?1 AND (expires_at = 0 OR expires_at > ?2) "
      "ORDER BY rowid");
  bought.BindAll(uid, NowSeconds());
  while (bought.Step()) allowance.bought_emoji_ids.push_back(bought.Text(0));
  return allowance;
}

bool Store::BuyEmoji(std::int64_t uid, std::string_view emoji_id, std::int64_t price, int days) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(db_);
  auto s = db_.Prepare("SELECT balance FROM users WHERE uid = ?1");
  s.BindAll(uid);
  // A negative price is refused because subtracting it would raise the balance. A balance of 100
  // covers a price of exactly 100. Nothing has been written yet at this return.
  if (!s.Step() || price < 0 || s.Int(0) < price) return false;
  db_.Prepare("UPDATE users SET balance = balance - ?2 WHERE uid = ?1").BindAll(uid, price).Run();
  // A purchase still running is extended from its end; a lapsed one starts again today.
  std::int64_t expires = 0;
  if (days > 0) {
    const std::int64_t now = NowSeconds();
    std::int64_t from = now;
    auto held = db_.Prepare("SELECT expires_at FROM emoji_purchases WHERE uid = ?1 AND emoji_id = ?2");
    held.BindAll(uid, emoji_id);
    if (held.Step()) {
      if (held.Int(0) == 0) {
        transaction.Commit();
        return true;  // held for ever already
      }
      // With 2 days left, buying 3 gives 5 days from now; if it ended yesterday, the result is 3
      // days from now.
      from = std::max(now, held.Int(0));
    }
    expires = from + std::int64_t{days} * kSecondsPerDay;
  }
  db_.Prepare("INSERT INTO emoji_purchases (uid, emoji_id, expires_at) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (uid, emoji_id) DO UPDATE SET expires_at = excluded.expires_at")
      .BindAll(uid, emoji_id, expires)
      .Run();
  transaction.Commit();
  return true;
}

bool Store::HoldsEmoji(std::int64_t uid, std::string_view emoji_id) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT 1 FROM emoji_purchases WHERE uid = ?1 AND emoji_id = ?2 "
      "AND (expires_at = 0 OR expires_at > ?3)");
  // The comparison is strict: a purchase ending at this very second is no longer held.
  s.BindAll(uid, emoji_id, NowSeconds());
  return s.Step();
}

// Overwrites the end outright, without extending a running purchase or touching the balance. A
// past time makes the purchase lapse.
void Store::SetEmojiPurchase(std::int64_t uid, std::string_view emoji_id, std::int64_t expires_at) {
  std::lock_guard lock(mutex_);
  db_.Prepare("INSERT INTO emoji_purchases (uid, emoji_id, expires_at) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (uid, emoji_id) DO UPDATE SET expires_at = excluded.expires_at")
      .BindAll(uid, emoji_id, expires_at)
      .Run();
}

void Store::SetEmojiAllowance(std::int64_t uid, int emoji_count) {
  std::lock_guard lock(mutex_);
  // On an existing row only the count changes; a pending newly_unlocked mark survives.
  db_.Prepare("INSERT INTO emoji_allowances (uid, emoji_count) VALUES (?1, ?2) "
              "ON CONFLICT (uid) DO UPDATE SET emoji_count = excluded.emoji_count")
      .BindAll(uid, emoji_count)
      .Run();
}

}  // namespace talvo::service
