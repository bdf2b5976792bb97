/*
 * Keeps the listed members sorted by rank and decides how member queries go on. members_ and
 * ranks_ share their positions and tokens_ holds the same members' tokens, so an insert or a
 * removal has to change all three. The ranks are stored answers of the roles: after a role change
 * the order is right again only once Rebuild has run. Query serials let a late reply be checked
 * against members who have left since it was asked for.
 */
#include "ruzerazo/window/online_members.h"

#include <algorithm>

#include "ruzerazo/window/room_state_sync.h"

namespace {
constexpr char kSuperManagerMark[] = "1";
}  // namespace

bool OnlineMembers::IsSuperManager(const RoomMember& member) {
  return member.superManager == kSuperManagerMark;
}

// The set settles an unlisted token at once; only a listed one costs the walk through the list.
std::optional<size_t> OnlineMembers::Find(const std::string& token) const {
  if (!tokens_.count(token)) return std::nullopt;
  const auto it = std::find_if(members_.begin(), members_.end(),
                               [&token](const RoomMember& m) { return m.token == token; });
  if (it == members_.end()) return std::nullopt;
  return static_cast<size_t>(it - members_.begin());
}

bool OnlineMembers::Contains(const std::string& token) const { return tokens_.count(token) > 0; }

std::optional<size_t> OnlineMembers::Insert(const RoomMember& member) {
  if (member.token.empty() || IsSuperManager(member) || Contains(member.token)) return std::nullopt;
  // The members are in order: the place is found by halves (a thousand arrivals one by one
  // cost a thousand short searches, not half a million comparisons), among ranks asked of the
  // roles once per member.
  const RoomMemberRank rank = RoomMemberRank::Of(member, roles_);
  // Members before `low` sort ahead of the new one, those from `high` on sort after him. With 4
  // listed and his place before the last two, mid is 2, then 1, and the search ends at 2.
  size_t low = 0;
  size_t high = members_.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (RankedBefore(rank, member.token, ranks_[mid], members_[mid].token)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(low), member);
  ranks_.insert(ranks_.begin() + static_cast<std::ptrdiff_t>(low), rank);
  tokens_.insert(member.token);
  return low;
}

// Tokens are unique in the list, so the tie-break leaves no two members equal and Insert and
// Rebuild agree on one order.
bool OnlineMembers::RankedBefore(const RoomMemberRank& a, const std::string& token_a, const RoomMemberRank& b,
                                 const std::string& token_b) {
  if (a.SortsBefore(b)) return true;
  if (b.SortsBefore(a)) return false;
  return token_a < token_b;
}

// The stored rank is left alone, which keeps ranks_ sorted for Insert's search; a rank changed by
// the new record counts from the next Rebuild.
bool OnlineMembers::Update(const RoomMember& member) {
  const auto index = Find(member.token);
  if (!index) return false;
  members_[*index] = member;
  return true;
}

std::optional<size_t> OnlineMembers::Remove(const std::string& token) {
  const auto index = Find(token);
  if (index) {
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(*index));
    ranks_.erase(ranks_.begin() + static_cast<std::ptrdiff_t>(*index));
    tokens_.erase(token);
  }
  return index;
}

// Asks the roles afresh, so until a Rebuild the answer can differ from the order listed.
bool OnlineMembers::ListedBefore(const RoomMember& a, const RoomMember& b) const {
  return RankedBefore(RoomMemberRank::Of(a, roles_), a.token, RoomMemberRank::Of(b, roles_), b.token);
}

bool OnlineMembers::Rebuild(std::vector<std::optional<size_t>>* new_index_of) {
  // The former positions in the new order (each token is listed once).
  // The roles are asked again, once per member.
  for (size_t n = 0; n < members_.size(); ++n) ranks_[n] = RoomMemberRank::Of(members_[n], roles_);
  // Positions are sorted, not records, so the former places stay known. An order of {2, 0, 1} puts
  // the member from position 2 first and makes new_index_of {1, 2, 0}.
  std::vector<size_t> order(members_.size());
  for (size_t n = 0; n < order.size(); ++n) order[n] = n;
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return RankedBefore(ranks_[a], members_[a].token, ranks_[b], members_[b].token);
  });
  bool changed = false;
  std::vector<RoomMember> rebuilt;
  std::vector<RoomMemberRank> ranks;
  rebuilt.reserve(members_.size());
  ranks.reserve(members_.size());
  if (new_index_of) new_index_of->assign(members_.size(), std::nullopt);
  for (size_t n = 0; n < order.size(); ++n) {
    changed = changed || order[n] != n;
    if (new_index_of) (*new_index_of)[order[n]] = n;
    // The comparison above reads the tokens in members_, so records may be moved out only after
    // the sort.
    rebuilt.push_back(std::move(members_[order[n]]));
    ranks.push_back(ranks_[order[n]]);
  }
  members_ = std::move(rebuilt);
  ranks_ = std::move(ranks);
  return changed;
}

void OnlineMembers::NoteDeparture(const std::string& token) {
  if (!token.empty()) departed_after_[token] = query_serial_;
}

bool OnlineMembers::LeftSince(const std::string& token, uint64_t serial) const {
  const auto it = departed_after_.find(token);
  // A member who left while query 5 was the last one sent is stamped 5: the reply to 5 must not
  // list him, the reply to 6 may.
  return it != departed_after_.end() && it->second >= serial;
}

namespace online_paging {

int64_t NextOffset(int64_t last_enter_time, int64_t asked) {
  // Asking again from the same offset would fetch the same page without end.
  return last_enter_time == asked ? 0 : last_enter_time;
}

AfterTempPage NextAfterTempPage(bool usable, size_t records, size_t page_size, int64_t last_offset,
                                int load_state) {
  if (!usable) return AfterTempPage::kNothing;
  // A full page (or one over the limit) without an offset to go on from ends the paging there.
  if (records >= page_size && last_offset != 0) return AfterTempPage::kNextPage;
  return load_state == start_status::kMembersQueried ? AfterTempPage::kFetchRoomState
                                                       : AfterTempPage::kNothing;
}

}  // namespace online_paging
