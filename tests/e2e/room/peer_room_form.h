// The room window as room_peer runs it: the program's RuzeRazoForm, reporting what reaches it
// as events before it handles it.
#pragma once

#include "login/records/room_info.h"
#include "ruzerazo/window/ruzerazo_form.h"

namespace room_peer {

class PeerRoomForm : public RuzeRazoForm {
 public:
  PeerRoomForm(bool is_create, const RoomInfo& room) : RuzeRazoForm(is_create, room) {}
  ~PeerRoomForm() override;

  void OnRuzeRazoOpened() override;
  void OnOpenRuzeRazoError(const std::wstring& text) override;
  void OnEnter(int64_t room_id, NIMRuzeRazoEnterStep step, int code, const nim_ruzerazo::RuzeRazoInfo& info,
               const nim_ruzerazo::RuzeRazoMemberInfo& my_info) override;
  void OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) override;
  void OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnLinkError(const std::wstring& text) override;
  // The room protocol: received messages, send results, room commands (312), forced close.
  void OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) override;
  void OnSendMsgResult(int64_t room_id, int code, const nim_ruzerazo::RuzeRazoMessage& msg) override;
  void OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) override;
  void OnRoomForceClosed(std::wstring text) override;
  // A member's speaking report (by user number from the engine, by token from a sound-level
  // message) as it reaches the window ("speaker" with the uid or token and its time).
  void ShowSpeakingByToken(const std::string& token) override;
  void ShowSpeakingByUid(unsigned uid) override;

 protected:
  // Every item of the message queue as the drain takes it ("queue_item": its kind and who and
  // what it is about), before it becomes rows; the gift banner is noted once it is handled.
  void HandleQueuedMessage(RoomQueueItem& item, bool& force_to_end) override;

 private:
  // The blind-date result's looks, as the dispatcher asks for them: reported, then shown.
  void StartHeartAnimation(int from_seat, int to_seat) override;
  void ShowMatch(const SeatView& selecting, const SeatView& chosen) override;
};

// Makes, centres and shows the window as ShowRuzeRazoForm does.
PeerRoomForm* ShowPeerRoomForm(bool is_create, const RoomInfo& room);

}  // namespace room_peer
