// The own user's side of the seats: the microphone state and its looks on the engine and the
// own buttons, the microphone toggle, the speak-request button, and the wait-list housekeeping
// that goes with them. While the room is being left nothing touches the engine, so no late
// room state or command publishes the microphone of a room being left; without an engine the
// looks change the controls only.
#include "api/api_constants.h"
#include "api/reply_parser.h"
#include "api/room_command.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

namespace {

// The engine, unless the room is being left or there is none.
IAudioService* LiveEngine(bool leaving) {
  return leaving ? nullptr : RuzeRazoManager::GetInstance()->GetAudioService();
}

}  // namespace

void RuzeRazoForm::SetSelfMicState(int state) {
  switch (state) {
    case self_mic::kSpeaking:
      ShowSelfSpeaking();
      break;
    case self_mic::kMuted:
      ShowSelfMuted();
      break;
    case self_mic::kQueued:
      ShowSelfQueued();
      break;
    case self_mic::kOffSeat:
      ShowSelfOffSeat();
      break;
    default:
      return;
  }
  self_seat_.mic_state = state;
}

void RuzeRazoForm::ShowSelfSpeaking() {
  if (IAudioService* engine = LiveEngine(leaving_)) {
    engine->StartPublishStream();
    engine->MuteMic(false);
  }
  if (btn_mute_local_) {
    btn_mute_local_->SetEnabled(true);
    btn_mute_local_->SetText(names::kMuteText);
  }
  if (btn_enable_aux_) {
    btn_enable_aux_->SetEnabled(true);
    btn_enable_aux_->SetText(MusicMixingButtonText());
  }
  if (wait_lists_.Remove(my_token_)) WaitListsChanged();
  UpdateSpeakRequestButton(my_token_, speak_button::kSeated, "");
  if (room_template_ == room_template::kDispatchOrder && box_dispatch_order_) box_dispatch_order_->SetFadeVisible(true);
}

void RuzeRazoForm::ShowSelfMuted() {
  if (IAudioService* engine = LiveEngine(leaving_)) {
    engine->StartPublishStream();
    engine->MuteMic(true);
  }
  if (btn_mute_local_) {
    btn_mute_local_->SetEnabled(true);
    btn_mute_local_->SetText(names::kUnmuteText);
  }
  if (btn_enable_aux_) {
    btn_enable_aux_->SetEnabled(true);
    btn_enable_aux_->SetText(MusicMixingButtonText());
  }
  if (wait_lists_.Remove(my_token_)) WaitListsChanged();
  UpdateSpeakRequestButton(my_token_, speak_button::kSeated, "");
  if (room_template_ == room_template::kDispatchOrder && box_dispatch_order_) box_dispatch_order_->SetFadeVisible(false);
}

void RuzeRazoForm::ShowSelfQueued() {
  if (room_template_ == room_template::kDispatchOrder && box_dispatch_order_) box_dispatch_order_->SetFadeVisible(false);
  UpdateSpeakRequestButton(my_token_, speak_button::kQueued, "");
}

void RuzeRazoForm::ShowSelfOffSeat() {
  if (IAudioService* engine = LiveEngine(leaving_)) {
    engine->StopPublishStream();
    engine->MuteMic(false);
  }
  if (btn_mute_local_) {
    btn_mute_local_->SetEnabled(false);
    btn_mute_local_->SetText(names::kMuteText);
  }
  if (btn_enable_aux_) {
    btn_enable_aux_->SetEnabled(false);
    btn_enable_aux_->SetText(MusicMixingButtonText());
  }
  if (wait_lists_.Remove(my_token_)) WaitListsChanged();
  UpdateSpeakRequestButton(my_token_, speak_button::kRequest, "");
  if (room_template_ == room_template::kDispatchOrder && box_dispatch_order_) box_dispatch_order_->SetFadeVisible(false);
}

void RuzeRazoForm::MuteMic(bool mute) {
  if (IAudioService* engine = LiveEngine(leaving_)) engine->MuteMic(mute);
}

void RuzeRazoForm::SetMuteButtonText(const std::wstring& text) {
  if (btn_mute_local_) btn_mute_local_->SetText(text);
}

void RuzeRazoForm::ToggleLocalMute() {
  IAudioService* engine = LiveEngine(leaving_);
  // Without an engine the button tells what the microphone is.
  const bool muted_now = engine ? engine->IsMicMuted()
                                : btn_mute_local_ && btn_mute_local_->GetText() == names::kUnmuteText;
  const bool mute = !muted_now;
  SeatView* own = seats_.FindByToken(my_token_);
  if (own && own->index != kHostSeatIndex && own->host_muted) {
    ShowMsgBox(GetHWND(), names::kSeatMutedByHost, names::kBoxTitle, names::kBoxYes, L"", nullptr);
    return;
  }
  // The button and the mask show the microphone as the engine has it: a switch it refused
  // changes neither.
  if (engine && !engine->MuteMic(mute)) {
    QLOG_APP(names::kLogMuteRefused) << mute;
    return;
  }
  if (own) {
    // The own seat's mask follows at once, not at the next room state; unmuting oneself on a
    // seat the host muted (only the host seat gets this far) keeps the seat's mask.
    own->self_muted = mute;
    own->SetMuted(mute || own->host_muted);
    SeatsChanged();
  }
  SetMuteButtonText(mute ? names::kUnmuteText : names::kMuteText);
}

void RuzeRazoForm::UpdateSpeakRequestButton(const std::string& token, int state, const std::string& command) {
  if (token == my_token_ && speak_request_) {
    switch (state) {
      case speak_button::kQueued:
        speak_request_->SetText(names::kSpeakQueued);
        speak_request_->SetUTF8DataID(names::kLineDown);
        if (speak_request_god_) speak_request_god_->SetFadeVisible(false);
        break;
      case speak_button::kSeated:
        speak_request_->SetText(names::kSpeakSeated);
        speak_request_->SetUTF8DataID(names::kMicDown);
        if (speak_request_god_) speak_request_god_->SetFadeVisible(false);
        break;
      case speak_button::kRequest:
        if (room_template_ != room_template::kDispatchOrder || RuzeRazoManager::GetInstance()->IsRoomOwner()) {
          speak_request_->SetText(names::kSpeakRequest);
        } else {
          speak_request_->SetText(names::kSpeakRequestOrder);
          if (speak_request_god_) speak_request_god_->SetFadeVisible(true);
        }
        speak_request_->SetUTF8DataID(names::kLineUp);
        break;
      default:
        break;
    }
  }
  // Another user was carried onto the host seat the own user held.
  if (!is_create_ && token != my_token_ && command == api_protocol::room_command::kUpHostSeat && speak_request_) {
    const SeatView* own = seats_.FindByToken(my_token_);
    if (own && own->index == kHostSeatIndex) {
      speak_request_->SetText(names::kSpeakRequest);
      speak_request_->SetUTF8DataID(names::kLineUp);
    }
  }
}

int RuzeRazoForm::GetRequestSeatType() const {
  const bool male = AppContext::GetInstance()->GetAccountInfo().gender == names::kMaleAccount;
  return RoomTemplateTable::RequestSeatType(room_template_, male);
}

std::string RuzeRazoForm::GetOwnSeatIndexText() const {
  if (seats_.host().HasUser(my_token_)) return names::kMasterSeat;
  for (const SeatView& seat : seats_.guests()) {
    if (seat.HasUser(my_token_)) return std::to_string(seat.index);
  }
  return names::kNoSeat;
}

void RuzeRazoForm::SendClearWaitList(const std::string& seat_type) {
  cmd::ClearWaitList(room_info_.GetRoomIdString(), seat_type,
                     ToWeakCallback([this, seat_type](bool ok, int code, const std::string& reply) {
                       QLOG_APP(names::kLogClearWaitList) << ok << code << MaskSecretsInReply(reply);
                       Json::Value data;
                       std::string mcode;
                       std::string msg;
                       if (!ParseRoomReply(ok, reply, data, false, mcode, msg)) return;
                       PostTask(kThreadUI, ToWeakCallback([this, seat_type] { OnWaitListCleared(seat_type); }));
                     }));
}

void RuzeRazoForm::OnWaitListCleared(const std::string& seat_type) {
  ui::ListBox* lists[] = {wait_list_, wait_list1_, wait_list2_};
  ui::Option* tabs[] = {opt_wait_1_, opt_wait_2_, opt_wait_3_};
  for (int list = 0; list < kTemplateTabCount; ++list) {
    if (wait_seat_types_[list] != seat_type) continue;
    if (!lists[list] || !tabs[list] || wait_titles_[list].empty()) return;
    // A copy: removing changes the list walked.
    const std::vector<RoomMember> members = wait_lists_.list(list).members;
    for (const RoomMember& member : members) wait_lists_.Remove(member.token);
    lists[list]->RemoveAll();
    tabs[list]->SetText(wait_titles_[list]);
    WaitListsChanged();
    return;
  }
}

void RuzeRazoForm::ClearAllWaitLists() {
  // The dispatch-order room's third list holds the audition records, kept here.
  const bool keep_third = room_info_.templet == room_template::kDispatchOrder;
  ui::ListBox* lists[] = {wait_list_, wait_list1_, wait_list2_};
  ui::Option* tabs[] = {opt_wait_1_, opt_wait_2_, opt_wait_3_};
  for (int list = 0; list < kTemplateTabCount; ++list) {
    if (!(keep_third && list == kTemplateTabCount - 1)) {
      const std::vector<RoomMember> members = wait_lists_.list(list).members;
      for (const RoomMember& member : members) wait_lists_.Remove(member.token);
      if (lists[list]) lists[list]->RemoveAll();
    }
    if (tabs[list]) tabs[list]->SetText(wait_titles_[list]);
  }
  WaitListsChanged();
}

void RuzeRazoForm::RemoveMemberFromSeat(const std::string& token) {
  // Through the dispatcher's ClearSeat: the own off-seat, the reservation and the blind-date locks.
  dispatcher_.RemoveMemberFromSeat(token);
}
