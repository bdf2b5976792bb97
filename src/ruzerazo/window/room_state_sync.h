// The room state the service keeps, brought to the room window: each reply of the room-info
// request is checked (failures reported once, a closed room always), compared with the last
// state applied, and applied part by part (host seat, section, guest seats, wait lists, role
// controls) only where it differs, so the periodic fetch touches nothing when nothing changed.
// Also the window's load state and the host's check for seated users who left the room.
// Plain state over the seat board and wait lists; the window's other work goes through
// RoomStateWindow. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "ruzerazo/session/records/room_state.h"
#include "ruzerazo/window/room_command_dispatcher.h"

class SeatIndexManager;
class WaitLists;

// The window's load state.
namespace start_status {
constexpr int kConstructed = 0;
constexpr int kMembersQueried = 1;
constexpr int kRoomStateRequested = 2;
constexpr int kRoundCharmRequested = 3;
constexpr int kLoaded = 4;
}  // namespace start_status

class RoomStateWindow : public RoomCommandWindow {
 public:
  virtual void HideLoadingCover() = 0;
  virtual void ShowRoomTitle(const std::string& name, const std::string& tag) = 0;
  // Host-only buttons, the admin's room switch, a lost host's running order, member rows.
  virtual void ApplyRoleControls() = 0;
  // The blind-date round's charm request.
  virtual void StartRoundCharmRequest() = 0;
  virtual void RefreshOnlineCount() = 0;
  virtual void FetchGuardRank() = 0;
  // The open-error road: a box with the text, after which the window closes; nothing for "".
  virtual void ReportOpenError(const std::wstring& text) = 0;
  virtual void SendSpeakFinishedByHost(const std::string& seat_index, const std::string& token) = 0;
  // Asks the IM SDK which of `tokens` are in the room; `done` gets, on the UI thread, those
  // it reports offline (nothing when the query failed).
  virtual void QueryOffline(const std::vector<std::string>& tokens,
                            std::function<void(const std::vector<std::string>&)> done) = 0;
  virtual bool IsGod() const = 0;
  virtual bool IsMemberCached(const std::string& token) const = 0;

 protected:
  ~RoomStateWindow() = default;
};

class RoomStateSync {
 public:
  RoomStateSync(RoomStateWindow& window, SeatBoard& seats, WaitLists& wait_lists,
                SeatIndexManager& reservations, RoomCommandDispatcher& dispatcher);

  int start_status() const { return start_status_; }
  // The online members were queried for the first time (0 -> 1).
  void OnOnlineMembersQueried();
  // A fetch starts: 1 -> 2. Returns the fetch's serial number, which its reply carries.
  uint64_t OnFetchStarted();
  // A reply of the fetch `serial`. A reply to a fetch older than the state applied last is
  // dropped.
  void HandleReply(uint64_t serial, bool ok, const std::string& reply, bool check_seats);
  // A room command of that epoch and version was applied; a state fetched before it (a lower
  // "version" of the same epoch) would undo it and is dropped.
  void OnCommandApplied(const std::string& epoch, int version);
  // Applies a room state's "data"; false when it equals the last one (nothing touched).
  bool Apply(const Json::Value& data);
  // The blind-date round's charm was loaded: 3 -> 4 (logged), and the loading cover goes.
  void OnRoundCharmLoaded();
  // The new host takes down seated users whom the IM SDK reports offline.
  void TakeDownAbsentSeatUsers();
  // A member record arrived in the cache: seats and wait lists waiting for it are filled.
  void OnMemberCached(const std::string& token);
  // The next room state is applied in full even when it equals the last (a template change).
  void ForgetLastState();
  // The state forgotten last is applied again in full now, when no newer one came since: a new
  // template resets every seat's look, and its locks, mutes and users must not wait for the next
  // fetch (nor be lost when it fails).
  void ReapplyLastState();

  const RoomState& room_state() const { return room_state_; }
  bool first_room_info() const { return first_room_info_; }
  // Tokens named by the applied state whose seats or rows wait for the member cache.
  const std::set<std::string>& pending() const { return pending_; }

 private:
  void SetStartStatus(int status, bool log);
  void FollowEpoch(const std::string& epoch);
  void ApplyMasterSeat();
  void ApplySection(const std::string& section_text);
  void ApplySeatList();
  void ApplySeatEntry(size_t n);
  void ApplyWaitLists();
  void StartRoundCharm();

  RoomStateWindow& window_;
  SeatBoard& seats_;
  WaitLists& wait_lists_;
  SeatIndexManager& reservations_;
  RoomCommandDispatcher& dispatcher_;

  int start_status_ = start_status::kConstructed;
  bool first_room_info_ = true;
  Json::Value last_;
  Json::Value forgotten_;
  RoomState room_state_;
  uint64_t next_serial_ = 0;
  uint64_t applied_serial_ = 0;
  // The service counts versions from 0 at each start and names the start by its epoch: the
  // highest command version holds only within the epoch it came in.
  std::string epoch_;
  int command_version_ = 0;
  std::set<std::string> pending_;
};
