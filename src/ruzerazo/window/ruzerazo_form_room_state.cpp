// The room window's protocol state: room commands through the dispatcher, the room state
// fetched and applied to the seats and wait lists, the own microphone state on the engine.
#include <ctime>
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

void RuzeRazoForm::OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Json::Value ext;
  if (!ParseJsonObject(notification.ext_, ext)) return;
  const RoomCommandInfo command(ext);
  if (command.cmd.empty()) return;
  if (RoomCommandDispatcher::IsRefreshCommand(command.cmd)) {
    FetchRoomInfo(false);
    return;
  }
  PostTask(kThreadUI, ToWeakCallback([this, command] { dispatcher_.Handle(command); }));
}

std::string RuzeRazoForm::GetHostToken() {
  return seats_.host().occupied() ? seats_.host().token : "";
}

bool RuzeRazoForm::IsOnSeat(const std::string& token) { return seats_.IsOnSeat(token); }

void RuzeRazoForm::FetchRoomInfo(bool fetch_missing) {
  const std::string room_id = LeavingRoom().GetRoomIdString();
  if (room_id.empty()) return;
  cmd::GetRoomInfo(room_id, ToWeakCallback([this, fetch_missing](bool ok, int, const std::string& reply) {
    PostTask(kThreadUI, ToWeakCallback([this, ok, reply, fetch_missing] {
      Json::Value data;
      std::string mcode;
      std::string msg;
      if (!ParseRoomReply(ok, reply, data, false, mcode, msg)) {
        QLOG_APP(names::kLogRoomInfoFailed) << mcode << msg;
        return;
      }
      ApplyRoomState(data, fetch_missing);
    }));
  }));
}

void RuzeRazoForm::ApplyRoomState(const Json::Value& data, bool fetch_missing) {
  if (leaving_ || !data.isObject()) return;
  const RoomState state(data);
  ApplyMasterSeat(state.masterSeat);
  ApplySeatList(state.seatList);
  ApplyWaitLists(state);
  HideLoadingCover();
  if (!fetch_missing) return;
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  for (const auto& seat : state.seatList) {
    if (!seat.token.empty() && !manager->IsMemberCached(seat.token)) manager->FetchMember(seat.token);
  }
}

void RuzeRazoForm::ApplyMasterSeat(const SeatInfo& master) {
  SeatView& host = seats_.host();
  const bool was_host = host.HasUser(my_token_);
  if (was_host && master.token != my_token_) SetSelfMicState(self_mic::kOffSeat);
  if (master.token.empty()) {
    SeatBoard::ClearUser(host);
    return;
  }
  if (host.HasUser(master.token)) return;
  RoomMember member;
  if (!GetMemberInfo(master.token, member)) {
    // Cleared now; the next room state fills it once the member is fetched.
    SeatBoard::ClearUser(host);
    return;
  }
  SeatBoard::SetUser(host, member);
  if (master.token == my_token_) SetSelfMicState(self_mic::kSpeaking);
}

void RuzeRazoForm::ApplySeatList(const std::vector<SeatInfo>& seat_list) {
  const SeatView* own = seats_.FindByToken(my_token_);
  const bool was_seated = own && own->index != kHostSeatIndex;
  bool seen = false;
  for (size_t n = 0; n < seat_list.size(); ++n) {
    if (n >= static_cast<size_t>(kGuestSeatCount)) {
      QLOG_APP(names::kLogSeatListBeyondEight) << n;
      continue;
    }
    const SeatInfo& entry = seat_list[n];
    SeatView& seat = *seats_.Guest(static_cast<int>(n));
    seat.host_muted = entry.isMute == names::kSeatMuted;
    seat.selected_index = ReadSeatIndex(entry.selectIndex).value_or(kNoSelection);
    if (entry.token.empty()) seat_reservations_.Release(seat.index, "");
    if (entry.token == my_token_ && !my_token_.empty()) seen = true;
    if (entry.isOpen != names::kSeatOpen) {
      if (seat.state != seat_state::kLocked) SeatBoard::SetLocked(seat);
      continue;
    }
    SeatBoard::SetUnlocked(seat);
    if (entry.token.empty()) {
      SeatBoard::ClearUser(seat);
      continue;
    }
    if (seat.HasUser(entry.token)) continue;
    RoomMember member;
    if (GetMemberInfo(entry.token, member)) {
      dispatcher_.SetSeatMember(seat, member);
    } else {
      // Not the previous occupant: cleared until the member is fetched.
      SeatBoard::ClearUser(seat);
    }
  }
  if (was_seated && !seen) SetSelfMicState(self_mic::kOffSeat);
}

void RuzeRazoForm::ApplyWaitLists(const RoomState& state) {
  const bool was_queued = wait_lists_.Contains(my_token_);
  bool queued = false;
  wait_lists_.ClearAll();
  auto add = [&](const std::string& token, int seat_type) {
    if (token.empty()) return;
    RoomMember member;
    if (GetMemberInfo(token, member)) {
      member.seat_type = seat_type;
      wait_lists_.Add(member);
    }
    if (token == my_token_) queued = true;
  };
  if (room_template_ == 2 || room_template_ == 3) {
    for (const auto& token : state.waitingList) add(token, -2);
  } else {
    for (const auto& wait : state.radioWaitInfoList) add(wait.token, StringToInt(wait.seatType));
  }
  if (queued && self_mic_state_ != self_mic::kQueued) SetSelfMicState(self_mic::kQueued);
  if (was_queued && !queued) SetSelfMicState(self_mic::kOffSeat);
}

bool RuzeRazoForm::IsSelfMale() const {
  return AppContext::GetInstance()->GetAccountInfo().gender == names::kMaleGender;
}

bool RuzeRazoForm::IsSelfHost() const { return seats_.host().HasUser(my_token_); }

bool RuzeRazoForm::GetMemberInfo(const std::string& token, RoomMember& member) {
  return RuzeRazoManager::GetInstance()->GetMemberInfo(token, member);
}

void RuzeRazoForm::ShowToast(const std::wstring& text) { PostToast(text); }


void RuzeRazoForm::ChangeRoomInfo(const std::string& title, const std::string& tag,
                                  const std::string& room_template) {
  room_info_.room_title = title;
  room_info_.room_tag = tag;
  WriteUserConfig(room_session::kConfigRoomTitle, nbase::UTF8ToWide(title));
  WriteUserConfig(room_session::kConfigRoomTag, nbase::UTF8ToWide(tag));
  WriteUserConfig(names::kConfigTemplate, nbase::UTF8ToWide(room_template));
  RuzeRazoManager::GetInstance()->SetRoomInfo(room_info_);
  if (room_title_) room_title_->SetUTF8Text(title);
  if (room_tag_) room_tag_->SetUTF8Text(tag);
  SetWindowText(nbase::UTF8ToWide(title));
}
