// The blind-date round's charm and the select section's remaining time, kept by the room-command
// engine beside the seats they belong to.
#include <algorithm>
#include <limits>
#include <string>

#include "service/room/room_command_codes.h"
#include "service/room/room_command_engine.h"

namespace talvo::service {

namespace rc = room_cmd;

namespace {

// A client reads the charm as a 32-bit int.
constexpr std::int64_t kMostRoundCharm = std::numeric_limits<std::int32_t>::max();

}  // namespace

void RoomCommandEngine::AddRoundCharm(const std::string& room_id, const std::string& receiver,
                                      std::int64_t charm) {
  // Turning away charm of zero or less here, while SetRoundCharm erases such entries, keeps every
  // stored sum between 1 and kMostRoundCharm. The subtraction below relies on that range.
  if (receiver.empty() || charm <= 0) return;
  std::int64_t& sum = StateOf(room_id).round_charm[receiver];
  // Compares with the room left under the cap instead of adding first, so a huge charm cannot
  // overflow the 64-bit sum. With sum 2147483000 and charm 1000, only 647 is left, and the sum
  // becomes 2147483647.
  sum = charm >= kMostRoundCharm - sum ? kMostRoundCharm : sum + charm;
}

void RoomCommandEngine::SetRoundCharm(const std::string& room_id, const std::string& token,
                                      std::int64_t charm) {
  if (token.empty()) return;
  auto& charms = StateOf(room_id).round_charm;
  // Zero or less removes the entry, so the token leaves the RoundCharmJson list instead of
  // standing there with "0".
  if (charm <= 0) {
    charms.erase(token);
  } else {
    charms[token] = std::min(charm, kMostRoundCharm);
  }
}

Json::Value RoomCommandEngine::RoundCharmJson(const std::string& room_id) const {
  Json::Value list(Json::arrayValue);
  auto found = rooms_.find(room_id);
  if (found == rooms_.end()) return list;
  for (const auto& [token, charm] : found->second.round_charm) {
    Json::Value entry(Json::objectValue);
    entry["token"] = token;
    const auto user = users_(token);
    // A token that users_ does not know still gets its entry, with blank name and gender, so its
    // charm is not lost from the list.
    entry["nickname"] = user ? user->nickname : "";
    entry["gender"] = user ? user->gender : "";
    entry["charm"] = std::to_string(charm);
    list.append(entry);
  }
  return list;
}

bool RoomCommandEngine::ResetRoundCharm(const CommandRoom& room, const std::string& by) {
  State& s = StateOf(room.room_id);
  // The empty check comes first because an unset owner or master token would otherwise equal an
  // empty caller.
  const bool allowed =
      !by.empty() && (by == room.owner_token || by == s.master.token ||
                      std::find(room.admin_tokens.begin(), room.admin_tokens.end(), by) !=
                          room.admin_tokens.end());
  if (!allowed) return false;
  s.round_charm.clear();
  return true;
}

int RoomCommandEngine::SurplusSeconds(const std::string& room_id) const {
  auto found = rooms_.find(room_id);
  if (found == rooms_.end() || found->second.section != rc::kSectionSelect) return 0;
  const auto passed = std::chrono::duration_cast<std::chrono::seconds>(
                          now_() - found->second.select_started)
                          .count();
  // The clamp holds the answer within 0 and kSelectSeconds, even if the clock reads earlier than
  // select_started.
  return static_cast<int>(std::clamp<std::int64_t>(rc::kSelectSeconds - passed, 0, rc::kSelectSeconds));
}

}  // namespace talvo::service
