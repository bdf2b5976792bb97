// The rank lists' plain state: the request throttle of each list (at most one request every
// 10 s of the room window's monotonic clock, so setting the wall clock neither blocks nor
// floods them), the entries read from a reply, and whether the own user heads a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "ruzerazo/session/records/da_shang_member_item.h"

inline constexpr int64_t kRankRequestSeconds = 10;
inline constexpr size_t kRankListSize = 20;

class RankThrottle {
 public:
  // True (and `now_s` remembered) when a request may go at `now_s`, whole seconds of a
  // monotonic clock.
  bool TryTake(int64_t now_s);

 private:
  std::optional<int64_t> last_s_;
};

// The entries of a rank reply's "result" (an array, or an object's members in key order):
// elements that are not objects are left out, and at most the first 20 are kept.
std::vector<DaShangMemberItem> ReadRankEntries(const Json::Value& result);

// The own user heads the list: its first entry's token is his. An empty list: nobody heads it.
bool HeadsRankList(const std::vector<DaShangMemberItem>& entries, const std::string& own_token);
