// Entering a room from the lobby: the service is asked, and on success the room goes on to the
// room session, which opens the room window.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "login/context/app_context.h"

namespace names = lobby_names;

void MainForm::OnRoomItemClicked(const std::string& room_id) {
  if (room_id.empty()) return;
  EnterRoom(room_id);
}

void MainForm::EnterRoom(const std::string& room_id) {
  api::EnterRuzeRazo(room_id, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                       OnEnterRuzeRazoReply(ok, code, reply);
                     }));
}

void MainForm::OnEnterRuzeRazoReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogEnterReply) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) {
    PostToast(names::kToastRoomNotOpen);
    return;
  }
  const RoomInfo room(result);
  const bool is_owner = AppContext::GetInstance()->GetAccountInfo().token == room.user_model.user_token;
  PostTask(kThreadUI, ToWeakCallback([this, room, is_owner] { CheckRoomPassword(room, is_owner); }));
}

void MainForm::CheckRoomPassword(const RoomInfo& room, bool is_owner) {
  // The room session takes the room from here (its password, the room window).
  QLOG_APP(names::kLogCheckRoomPassword) << room.room_id << is_owner;
}
