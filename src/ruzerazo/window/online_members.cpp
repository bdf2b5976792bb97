#include "ruzerazo/window/online_members.h"

#include <algorithm>

#include "ruzerazo/window/room_state_sync.h"

namespace {
constexpr char kSuperManagerMark[] = "1";
}  // namespace

bool OnlineMembers::IsSuperManager(const RoomMember& member) {
  return member.superManager == kSuperManagerMark;
}

std::optional<size_t> OnlineMembers::Find(const std::string& token) const {
  const auto it = std::find_if(members_.begin(), members_.end(),
                               [&token](const RoomMember& m) { return m.token == token; });
  if (it == members_.end()) return std::nullopt;
  return static_cast<size_t>(it - members_.begin());
}

bool OnlineMembers::Contains(const std::string& token) const { return Find(token).has_value(); }

std::optional<size_t> OnlineMembers::Insert(const RoomMember& member) {
  if (member.token.empty() || IsSuperManager(member) || Contains(member.token)) return std::nullopt;
  const auto at = std::find_if(members_.begin(), members_.end(),
                               [&](const RoomMember& listed) { return ListedBefore(member, listed); });
  const size_t index = static_cast<size_t>(at - members_.begin());
  members_.insert(at, member);
  return index;
}

bool OnlineMembers::Update(const RoomMember& member) {
  const auto index = Find(member.token);
  if (!index) return false;
  members_[*index] = member;
  return true;
}

std::optional<size_t> OnlineMembers::Remove(const std::string& token) {
  const auto index = Find(token);
  if (index) members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(*index));
  return index;
}

bool OnlineMembers::ListedBefore(const RoomMember& a, const RoomMember& b) const {
  if (a.SortsBefore(b, roles_)) return true;
  if (b.SortsBefore(a, roles_)) return false;
  return a.token < b.token;
}

bool OnlineMembers::Rebuild() {
  std::vector<RoomMember> rebuilt = members_;
  std::sort(rebuilt.begin(), rebuilt.end(),
            [this](const RoomMember& a, const RoomMember& b) { return ListedBefore(a, b); });
  bool changed = false;
  for (size_t n = 0; n < rebuilt.size() && !changed; ++n) changed = rebuilt[n].token != members_[n].token;
  members_ = std::move(rebuilt);
  return changed;
}

void OnlineMembers::NoteDeparture(const std::string& token) {
  if (!token.empty()) departed_after_[token] = query_serial_;
}

bool OnlineMembers::LeftSince(const std::string& token, uint64_t serial) const {
  const auto it = departed_after_.find(token);
  return it != departed_after_.end() && it->second >= serial;
}

namespace online_paging {

int64_t NextOffset(int64_t last_enter_time, int64_t asked) {
  return last_enter_time == asked ? 0 : last_enter_time;
}

AfterTempPage NextAfterTempPage(bool usable, size_t records, size_t page_size, int64_t last_offset,
                                int load_state) {
  if (!usable) return AfterTempPage::kNothing;
  // A full page without an online member has no offset to go on from: the paging ends there.
  if (records == page_size && last_offset != 0) return AfterTempPage::kNextPage;
  return load_state == start_status::kMembersQueried ? AfterTempPage::kFetchRoomState
                                                       : AfterTempPage::kNothing;
}

}  // namespace online_paging
