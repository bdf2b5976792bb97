/*
 * Limits how often a rank list is requested, and reads its reply.
 */
#include "ruzerazo/window/rank_lists_state.h"

#include "common/json/json_read.h"

bool RankThrottle::TryTake(int64_t now_s) {
  // A refused try does not move the mark: after a request at 100, a try at 105 fails and 110
  // passes.
  if (last_s_ && now_s - *last_s_ < kRankRequestSeconds) return false;
  last_s_ = now_s;
  return true;
}

std::vector<DaShangMemberItem> ReadRankEntries(const Json::Value& result) {
  std::vector<DaShangMemberItem> entries;
  for (const Json::Value& element : JsonElements(result)) {
    // Skipped elements do not count towards the 20.
    if (!element.isObject()) continue;
    if (entries.size() >= kRankListSize) break;
    entries.emplace_back(element);
  }
  return entries;
}

bool HeadsRankList(const std::vector<DaShangMemberItem>& entries, const std::string& own_token) {
  return !entries.empty() && !own_token.empty() && entries.front().token == own_token;
}
