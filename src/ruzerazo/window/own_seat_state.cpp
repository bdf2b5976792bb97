/*
 * Ties the guard flags and records to one host: FollowHost sets him and clears them, and
 * ApplyGuardSeats then takes only replies for him.
 */
#include "ruzerazo/window/own_seat_state.h"
#include "ruzerazo/window/seat_board.h"

bool OwnSeatState::FollowHost(const std::string& host_token) {
  if (host_token == guard_host_) return false;
  guard_host_ = host_token;
  has_gold_guard = false;
  has_silver_guard = false;
  has_bronze_guard = false;
  guard_seats.clear();
  return true;
}

bool OwnSeatState::ApplyGuardSeats(const std::string& host_token, std::vector<GuardSeatRecord> records) {
  if (host_token.empty() || host_token != guard_host_) return false;
  guard_seats = std::move(records);
  // The flags are looked up in guard_seats, so the new records must be stored first.
  has_gold_guard = FindGuardSeat(seat_kind::kGoldGuard) != nullptr;
  has_silver_guard = FindGuardSeat(seat_kind::kSilverGuard) != nullptr;
  has_bronze_guard = FindGuardSeat(seat_kind::kBronzeGuard) != nullptr;
  return true;
}

// The pointer is valid only until guard_seats is replaced or cleared.
const GuardSeatRecord* OwnSeatState::FindGuardSeat(int seat_type) const {
  for (const GuardSeatRecord& record : guard_seats) {
    if (record.seat_type == seat_type) return &record;
  }
  return nullptr;
}
