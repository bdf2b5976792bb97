// The room-command dispatcher: what each broadcast room command (notification 312) does to
// the room window's seats, wait lists and own controls. The seats and lists are plain state
// (SeatBoard, WaitLists); the window's other work goes through RoomCommandWindow, so the
// dispatcher runs and is tested without widgets. UI thread only.
#pragma once

#include <string>

#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/window/seat_board.h"

class RoomMessageQueue;
class SeatIndexManager;
class WaitLists;

// SelfMicState: the local user's own microphone state.
namespace self_mic {
constexpr int kSpeaking = 0;
constexpr int kMuted = 1;
constexpr int kQueued = 2;
constexpr int kOffSeat = 3;
}  // namespace self_mic

// SpeakRequestButton states.
namespace speak_button {
constexpr int kRequest = 0;  // "上麦"
constexpr int kQueued = 1;   // "取消排队"
constexpr int kSeated = 2;   // "下麦"
}  // namespace speak_button

// What the dispatcher needs of the room window besides the seats and wait lists.
class RoomCommandWindow {
 public:
  virtual std::string MyToken() const = 0;
  // The local account's gender is "1".
  virtual bool IsSelfMale() const = 0;
  virtual bool IsSelfHost() const = 0;
  virtual bool Leaving() const = 0;
  virtual int RoomTemplate() const = 0;
  // The member cache's complete record; false (and a fetch started) when it lacks one.
  virtual bool GetMemberInfo(const std::string& token, RoomMember& member) = 0;

  virtual void FetchRoomInfo(bool fetch_missing) = 0;
  virtual void ShowToast(const std::wstring& text) = 0;
  virtual void PostTip(const std::wstring& text) = 0;
  // Switches the local user's controls and voice publishing to a SelfMicState.
  virtual void SetSelfMicState(int state) = 0;
  virtual void ShowSelfOffSeat() = 0;
  virtual void MuteMic(bool mute) = 0;
  virtual void SetMuteButtonText(const std::wstring& text) = 0;
  virtual void UpdateSpeakRequestButton(const std::string& token, int state,
                                        const std::string& command) = 0;
  // The seats or wait lists changed: the views show the state again.
  virtual void SeatsChanged() = 0;
  virtual void WaitListsChanged() = 0;
  // A member was seated: his online row's take-on-seat button is re-evaluated.
  virtual void MemberSeated(const std::string& token) = 0;
  virtual void EnterSection(int section) = 0;
  virtual void UpdateStartButton() = 0;
  virtual void RefreshOrderNo(bool fetch, bool show) = 0;
  // Title and tag into the window's and the session's room record and the settings.
  virtual void ChangeRoomInfo(const std::string& title, const std::string& tag,
                              const std::string& room_template) = 0;
  // A new template (1..4) for the window and the session's record, applied at once.
  virtual void ChangeTemplate(int room_template) = 0;
  virtual void StartHeartAnimation(int from_seat, int to_seat) = 0;
  virtual void ShowMatch(const SeatView& selecting, const SeatView& chosen) = 0;
  // The member as a seat shows him: with the crown mark of the blind-date round's charm.
  virtual RoomMember WithRoundCharm(const RoomMember& member) { return member; }
  // The local boss left the boss seat: the order-scoring window opens (posted).
  virtual void PostShowScoreOrderForm() {}

 protected:
  ~RoomCommandWindow() = default;
};

class RoomCommandDispatcher {
 public:
  RoomCommandDispatcher(RoomCommandWindow& window, SeatBoard& seats, WaitLists& wait_lists,
                        SeatIndexManager& reservations, RoomMessageQueue& queue);

  // "0X" and "0Z" refresh the room state at once and are not dispatched.
  static bool IsRefreshCommand(const std::string& cmd);
  void Handle(const RoomCommandInfo& command);

  // Seat operations the window shares with its room-state apply.
  void SetSeatMember(SeatView& seat, const RoomMember& member);
  void ClearSeat(SeatView& seat);
  void RemoveMemberFromSeat(const std::string& token);

  // The seat rules' view of the room and the local user.
  SeatContext Context() const;

  // The member a command is about: the cache's record, else one read from the command's own
  // fields (the cache is fetching him meanwhile).
  RoomMember MemberOf(const RoomCommandInfo& command);

 private:
  void OnSpeakRequested(const RoomCommandInfo& command);
  void OnCancelRequest(const RoomCommandInfo& command);
  void OnTakeOnSeat(const RoomCommandInfo& command);
  void OnReject(const RoomCommandInfo& command);
  void OnMuteSeat(const RoomCommandInfo& command, bool mute);
  void OnTakenOffByHost(const RoomCommandInfo& command);
  void OnSpeakFinished(const RoomCommandInfo& command);
  void OnLockSeat(const RoomCommandInfo& command);
  void OnUnlockSeat(const RoomCommandInfo& command);
  void OnHostSeat(const RoomCommandInfo& command);
  void OnMuteMsg(const RoomCommandInfo& command);
  void OnSelectSection(const RoomCommandInfo& command);
  void OnSelect(const RoomCommandInfo& command);
  void OnCancelSelect(const RoomCommandInfo& command);
  void OnRoomInfoChanged(const RoomCommandInfo& command);
  void OnPublish(const RoomCommandInfo& command);
  void OnWaitListCleared(const RoomCommandInfo& command);

  void QueueCommandNotice(const RoomCommandInfo& command);
  bool IsMine(const std::string& token) const;

  RoomCommandWindow& window_;
  SeatBoard& seats_;
  WaitLists& wait_lists_;
  SeatIndexManager& reservations_;
  RoomMessageQueue& queue_;
};
