// The room window's protocol state: room commands through the dispatcher, the room state
// fetched and applied to the seats and wait lists, the own microphone state on the engine.
#include <optional>
#include <string>
#include <vector>

#include "api/api_constants.h"
#include "api/reply_parser.h"
#include "api/room_command.h"
#include "api/toast.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/room_session_texts.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

// Brings room notifications and room-info replies to the UI thread and applies them there. A
// notification whose ext is no JSON object, or that names no command, is dropped; a refresh
// command only starts a new fetch, and the others reach the dispatcher after their epoch and
// version are recorded. A fetch takes a serial from room_state_sync_ and its reply returns to that
// object with the same serial, so commands and fetches meet in one place. The small queries read
// the seats, the manager or the account.
void RuzeRazoForm::OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Json::Value ext;
  if (!ParseJsonObject(notification.ext_, ext)) return;
  const RoomCommandInfo command(ext);
  if (command.cmd.empty()) return;
  if (RoomCommandDispatcher::IsRefreshCommand(command.cmd)) {
    FetchRoomInfo(false);
    return;
  }
  PostTask(kThreadUI, ToWeakCallback([this, command] {
             room_state_sync_.OnCommandApplied(command.epoch, command.version);
             dispatcher_.Handle(command);
           }));
}

std::string RuzeRazoForm::GetHostToken() {
  return seats_.host().IsOccupied() ? seats_.host().token : "";
}

bool RuzeRazoForm::IsOnSeat(const std::string& token) { return seats_.IsOnSeat(token); }

void RuzeRazoForm::FetchRoomInfo(bool check_seats) {
  const std::string room_id = LeavingRoom().GetRoomIdString();
  if (room_id.empty()) return;
  // Tested before the flag is set, so later fetches do not start the watch again while the flag
  // stays true.
  if (!room_state_fetched_) WatchMemberCache();
  room_state_fetched_ = true;
  // Taken before the request goes out and carried through both callbacks, so the sync object can
  // tell which fetch a reply answers.
  const uint64_t serial = room_state_sync_.OnFetchStarted();
  cmd::GetRoomInfo(room_id, ToWeakCallback([this, serial, check_seats](bool ok, int code, const std::string& reply) {
    OnRoomInfoReply(serial, ok, code, reply, check_seats);
  }));
}

void RuzeRazoForm::OnRoomInfoReply(uint64_t serial, bool ok, int code, const std::string& reply,
                                   bool check_seats) {
  // No line means only that this reply is not logged; it is still handed on below.
  if (std::optional<std::string> line = room_state_log_.LineFor(ok, code, reply)) {
    QLOG_APP(names::kLogRoomInfoReply) << ok << code << *line;
  }
  PostTask(kThreadUI, ToWeakCallback([this, serial, ok, reply, check_seats] {
             // Checked when the task runs, since leaving may begin after the reply came in; a late
             // reply must not fill the seats then.
             if (leaving_) return;
             room_state_sync_.HandleReply(serial, ok, reply, check_seats);
           }));
}

bool RuzeRazoForm::IsSelfMale() const {
  return AppContext::GetInstance()->GetAccountInfo().gender == names::kMaleGender;
}

bool RuzeRazoForm::IsSelfHost() const { return seats_.host().HasUser(my_token_); }

bool RuzeRazoForm::GetMemberInfo(const std::string& token, RoomMember& member) {
  return RuzeRazoManager::GetInstance()->GetMemberInfo(token, member);
}

bool RuzeRazoForm::IsMemberCached(const std::string& token) const {
  return RuzeRazoManager::GetInstance()->IsMemberCached(token);
}

void RuzeRazoForm::ShowToast(const std::wstring& text) { PostToast(text); }


void RuzeRazoForm::ChangeRoomInfo(const std::string& title, const std::string& tag,
                                  const std::string& room_template) {
  room_info_.room_title = title;
  room_info_.room_tag = tag;
  WriteUserConfig(room_session::kConfigRoomTitle, nbase::UTF8ToWide(title));
  WriteUserConfig(room_session::kConfigRoomTag, nbase::UTF8ToWide(tag));
  WriteUserConfig(names::kConfigTemplate, nbase::UTF8ToWide(room_template));
  // Comes after the two assignments above, so the manager receives the new title and tag.
  RuzeRazoManager::GetInstance()->SetRoomInfo(room_info_);
  if (room_title_) room_title_->SetUTF8Text(title);
  if (room_tag_) room_tag_->SetUTF8Text(tag);
  SetWindowText(nbase::UTF8ToWide(title));
}
