#include "ruzerazo/window/own_seat_state.h"

bool OwnSeatState::FollowHost(const std::string& host_token) {
  if (host_token == guard_host_) return false;
  guard_host_ = host_token;
  has_gold_guard = false;
  has_silver_guard = false;
  has_bronze_guard = false;
  guard_seats.clear();
  return true;
}
