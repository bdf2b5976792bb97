#include "service/room/gift_combo.h"

#include <limits>

namespace talvo::service {

std::int64_t GiftCombos::Next(const std::string& room_id, const std::string& giver,
                              const std::string& receiver, const std::string& gift_id,
                              Clock::time_point now) {
  // Ended runs go as the next event comes, so the map holds only live ones.
  std::erase_if(runs_, [&](const auto& entry) { return now - entry.second.last > window_; });
  Run& run = runs_[Key{room_id, giver, receiver, gift_id}];
  if (run.count < std::numeric_limits<std::int64_t>::max()) ++run.count;
  run.last = now;
  return run.count;
}

void GiftCombos::EndRoom(const std::string& room_id) {
  std::erase_if(runs_, [&](const auto& entry) { return std::get<0>(entry.first) == room_id; });
}

}  // namespace talvo::service
