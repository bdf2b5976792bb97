// Leaving the room: a member leaves (leave command, leave request, close), the owner closes the
// room for everybody (leave, close command, close request, close). Both stop the window's
// periodic work first. The replies are logged, never parsed: the window closes whatever they say.
#include "api/endpoints.h"
#include "api/room_command.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

RoomInfo RuzeRazoForm::LeavingRoom() const {
  // A room being created is known only to the session until its header was refreshed.
  if (room_info_.room_id.empty()) return RuzeRazoManager::GetInstance()->GetRoomInfo();
  return room_info_;
}

void RuzeRazoForm::StopRoomWork() {
  leaving_ = true;
  link_error_flag_.Cancel();
  timer_flag_.Cancel();
  SetEntryState(RoomEntryState::kLeaving);
}

void RuzeRazoForm::EnsureLeave() {
  if (leaving_) return;
  if (!InRoomFlag()) {
    // Never entered: nothing to tell the service; the window goes now (the road ends with it).
    StopRoomWork();
    CloseFinally();
    return;
  }
  StopRoomWork();
  QLOG_APP(names::kLogEnsureLeave);
  StopRunningDispatchOrder();
  SendLeaveRoom();
}

void RuzeRazoForm::SendLeaveRoom() {
  const RoomInfo room = LeavingRoom();
  const std::string room_id = room.room_id;
  cmd::LeaveRoom(room.GetRoomIdString(), GetOwnSeatIndexText(),
                 ToWeakCallback([this, room_id](bool ok, int code, const std::string& reply) {
                   QLOG_APP(names::kLogLeaveCommand) << ok << code << MaskSecretsInReply(reply);
                   api::LeaveRuzeRazo(
                       room_id, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                         QLOG_APP(names::kLogLeaveRequest) << ok << code << MaskSecretsInReply(reply);
                         PostTask(kThreadUI, ToWeakCallback([this] { CloseFinally(); }));
                       }));
                 }));
}

void RuzeRazoForm::CloseRoomByOwner() {
  if (leaving_) return;
  StopRoomWork();
  StopRunningDispatchOrder();
  if (room_template_ == room_template::kBlindDate) RequestResetRoundCharm();
  // The chain runs on the transport thread: it carries its own copies of the ids.
  const RoomInfo room = LeavingRoom();
  const std::string room_id_text = room.GetRoomIdString();
  const std::string room_id = room.room_id;
  const std::string templet = std::to_string(room.templet);
  cmd::LeaveRoom(
      room_id_text, GetOwnSeatIndexText(),
      ToWeakCallback([this, room_id_text, room_id, templet](bool ok, int code, const std::string& reply) {
        QLOG_APP(names::kLogOwnerLeave) << ok << code << MaskSecretsInReply(reply);
        cmd::CloseRoom(room_id_text,
                       ToWeakCallback([this, room_id, templet](bool ok, int code, const std::string& reply) {
                         QLOG_APP(names::kLogCloseCommand) << ok << code << MaskSecretsInReply(reply);
                         api::CloseRuzeRazo(
                             room_id, templet,
                             ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                               QLOG_APP(names::kLogCloseRequest) << ok << code << MaskSecretsInReply(reply);
                               PostTask(kThreadUI, ToWeakCallback([this] { CloseFinally(); }));
                             }));
                       }));
      }));
}

void RuzeRazoForm::CloseFinally() { Close(names::kCloseCodeFinal); }
