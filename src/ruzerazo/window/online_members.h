// The members the room window lists as online, in the list's order (owner, admins, higher VIP
// level, later entry; members of equal rank by token), each token once. Super managers are
// never listed. When the owner or the admins change, the order is rebuilt from the members, so
// nobody is lost or left out of place. Plain state, UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ruzerazo/session/records/room_member.h"

class OnlineMembers {
 public:
  explicit OnlineMembers(RoomRoles roles = {}) : roles_(std::move(roles)) {}

  // Inserts the member at its place; its position, or nothing when the token is empty or
  // already listed, or the member is a super manager.
  std::optional<size_t> Insert(const RoomMember& member);
  // Replaces the record of a listed token in place (its position does not move).
  bool Update(const RoomMember& member);
  // Removes the member; the position it had, or nothing when it was not listed.
  std::optional<size_t> Remove(const std::string& token);
  bool Contains(const std::string& token) const;
  // Sorts the members again under the roles as they answer now; true when the order changed.
  // `new_index_of`, when given, gets for each former position the member's new one.
  bool Rebuild(std::vector<std::optional<size_t>>* new_index_of = nullptr);
  // The list's order: `a` is listed before `b`.
  bool ListedBefore(const RoomMember& a, const RoomMember& b) const;
  const std::vector<RoomMember>& members() const { return members_; }
  size_t size() const { return members_.size(); }
  void Clear() {
    members_.clear();
    ranks_.clear();
    tokens_.clear();
  }

  static bool IsSuperManager(const RoomMember& member);

  // Member queries against members leaving: a query's serial is taken when it is sent, and a
  // member who left after that is not listed again by its reply.
  uint64_t NextQuery() { return ++query_serial_; }
  void NoteDeparture(const std::string& token);
  void NoteArrival(const std::string& token) { departed_after_.erase(token); }
  // The member left after query `serial` was sent.
  bool LeftSince(const std::string& token, uint64_t serial) const;

 private:
  std::optional<size_t> Find(const std::string& token) const;

  // The order of two listed members by their ranks, their tokens breaking ties.
  static bool RankedBefore(const RoomMemberRank& a, const std::string& token_a, const RoomMemberRank& b,
                           const std::string& token_b);

  RoomRoles roles_;
  std::vector<RoomMember> members_;
  // Each member's rank as the roles answered when he was listed or the order last rebuilt.
  std::vector<RoomMemberRank> ranks_;
  // The tokens of `members_`, to tell a listed member at once.
  std::unordered_set<std::string> tokens_;
  uint64_t query_serial_ = 0;
  // Members gone, each with the last query serial sent before he left.
  std::map<std::string, uint64_t> departed_after_;
};

namespace online_paging {

// What follows a page of temporary members: the next page (a full page with an online member
// to start after), else, the paging over, the entry path's first room-state fetch while the
// load state still waits for it (`start_status_` 1). A failed page ends the paging alone.
enum class AfterTempPage { kNothing, kNextPage, kFetchRoomState };
AfterTempPage NextAfterTempPage(bool usable, size_t records, size_t page_size, int64_t last_offset,
                                int load_state);
// The next page's offset: the enter time of the page's last record, online or not; 0 (no next
// page) when the page had none or it does not move past the offset asked for.
int64_t NextOffset(int64_t last_enter_time, int64_t asked);

}  // namespace online_paging
