/*
 * Keeps one deadline per gift id and works out the seconds left from the clock on each query, so
 * nothing has to tick. Starting sets the deadline to now plus the wait; SecondsLeft and All
 * compare it with now.
 */
#include "ruzerazo/session/records/free_gift_countdowns.h"

FreeGiftCountdowns::FreeGiftCountdowns(std::chrono::seconds wait, Now now)
    : wait_(wait), now_(std::move(now)) {}

// Overwrites an existing deadline, so a second start does not add to the time left.
void FreeGiftCountdowns::Start(const std::string& gift_id) { deadlines_[gift_id] = now_() + wait_; }

bool FreeGiftCountdowns::Restart(const std::string& gift_id) {
  const auto it = deadlines_.find(gift_id);
  if (it == deadlines_.end()) return false;
  it->second = now_() + wait_;
  return true;
}

void FreeGiftCountdowns::Clear() { deadlines_.clear(); }

int FreeGiftCountdowns::SecondsLeft(const std::string& gift_id) const {
  const auto it = deadlines_.find(gift_id);
  if (it == deadlines_.end()) return -1;
  // With 9.2 seconds left the result is 10; at or past the deadline it is 0, which keeps -1 for
  // gifts without a countdown.
  const Clock::duration left = it->second - now_();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up: a wait not quite over still shows (and counts as) a second.
  return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

std::vector<std::pair<std::string, int>> FreeGiftCountdowns::All() const {
  std::vector<std::pair<std::string, int>> all;
  for (const auto& [id, deadline] : deadlines_) all.emplace_back(id, SecondsLeft(id));
  return all;
}
