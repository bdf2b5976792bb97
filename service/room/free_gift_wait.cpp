#include "service/room/free_gift_wait.h"

namespace talvo::service {

bool FreeGiftWaits::TryTake(const std::string& giver, const std::string& gift_id,
                            Clock::time_point now) {
  // Waits that are over go as the next gift comes, so the map holds only running ones.
  std::erase_if(last_, [&](const auto& entry) { return now - entry.second >= wait_; });
  const auto [at, fresh] = last_.try_emplace({giver, gift_id}, now);
  return fresh;
}

}  // namespace talvo::service
