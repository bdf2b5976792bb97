// What the local user does to seats and members from the room window: accept or carry a member
// onto a free seat, refuse him, take a user down, lock a seat, mute a member's words, kick a
// member out, click a seat, choose from a seat's menus, take or leave the host seat, and pick a
// member for an empty seat. None of these moves a seat here: each sends a room command, a
// notice to the member or an IM call, and the service's broadcast moves the seats everywhere.
#include <string>
#include <vector>

#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_write.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/records/user_notice_data.h"
#include "ruzerazo/session/request_helper.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/room_template_numbers.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/seat_actions.h"
#include "ruzerazo/window/seat_menu_plan.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

namespace {

// Clicks, menu commands and dialog answers become room commands, notices or IM calls here, after
// the seat and user concerned are looked up in seats_. The harder choices are left to seat_actions
// functions, which take the template and the seats as input and return a decision for these
// methods to carry out. A kick runs in stages: the IM call, then on success the room check, the
// optional service call and the local removal on the UI thread. Dialog openers fetch the
// registered dialogs first, and log and return when there are none.
constexpr wchar_t kLogAccept[] = L"OnAccept userId : {0}, nickname : {1}, seatType : {2}";
constexpr wchar_t kLogKick[] = L"KickOut userId : {0}, seat : {1}, code : {2}";
constexpr wchar_t kLogNoDialogs[] = L"RuzeRazoForm::{0}: no room dialogs registered";
constexpr wchar_t kNoFreeSeat[] = L"没有空位子！";
constexpr wchar_t kNoMuteOnSeat[] = L"麦上嘉宾不允许禁言。";
constexpr wchar_t kNoHostToJoin[] = L"当前无主持人，无法上麦";
constexpr wchar_t kConfirmDown[] = L"确定要下麦吗？";
constexpr wchar_t kConfirmUp[] = L"确定要上麦吗？";
constexpr wchar_t kPublishButton[] = L"publish";
// Seat-menu items beyond those of the seat menu plan.
constexpr wchar_t kXiamai[] = L"xiamai";
constexpr wchar_t kXiamaiByMaster[] = L"xiamaibymaster";
constexpr wchar_t kKickOutItem[] = L"kick_out";
constexpr wchar_t kDashangItem[] = L"dashang";
constexpr wchar_t kAdminItem[] = L"admin_item";
constexpr wchar_t kSetBlackItem[] = L"set_black";
// RequestMyRadioGuardInfo's seat for a click on an empty seat.
constexpr int kGuardInfoOfEmptySeat = -2;

// Limits the radio room's join item to guard seats: for a seat of another kind OnSeatMenuCommand
// requests nothing there.
bool IsGuardKind(int kind) {
  return kind == seat_kind::kGoldGuard || kind == seat_kind::kSilverGuard || kind == seat_kind::kBronzeGuard;
}

}  // namespace

// ---- Accept, reject ------------------------------------------------------------------------------

void RuzeRazoForm::OnAccept(const RoomMember& member, bool from_wait_list) {
  QLOG_APP(kLogAccept) << LoggedAccount(member.token) << member.nickname << member.seat_type;
  // A member who already has a seat is not accepted again, so a repeated accept sends no second
  // notice or command once seats_ shows him.
  if (member.token.empty() || seats_.FindByToken(member.token)) return;
  const seat_actions::AcceptSeat chosen =
      seat_actions::ChooseAcceptSeat(room_template_, member, seats_, seat_reservations_);
  // The box and the exit are decided apart: no_free_seat only shows the message, and a negative
  // seat ends the method, with or without it.
  if (chosen.no_free_seat) ShowMsgBox(GetHWND(), kNoFreeSeat, names::kBoxTitle, names::kBoxYes, L"", nullptr);
  if (chosen.seat < 0) return;
  UserNoticeData notice;
  std::string message;
  // Notice and command must name the same seat and the same route: kUserNoticeAccept goes with
  // SendSpeakAccept, kUserNoticeCarry with SendSpeakByHost.
  notice.BuildMessage(message, member, from_wait_list ? kUserNoticeAccept : kUserNoticeCarry, chosen.seat);
  SendRoomCustomMessage(message);
  if (from_wait_list) {
    SendSpeakAccept(member.seat_type, chosen.seat, member.token);
  } else {
    SendSpeakByHost(chosen.seat, member.token);
  }
}

void RuzeRazoForm::OnReject(const RoomMember& member) {
  // The removal doubles as the test: a member no longer waiting gets no notice, so rejecting him
  // twice sends one message.
  if (!RemoveFromWaitList(member.token)) return;
  UserNoticeData notice;
  std::string message;
  notice.BuildRejectMessage(message, member);
  SendRoomCustomMessage(message);
}

// ---- Kicks ---------------------------------------------------------------------------------------

void RuzeRazoForm::KickOut(const std::string& token, bool server_kick, const std::string& reason) {
  if (token.empty()) return;
  // The seat is read now: by the time the IM answers, the broadcast may have cleared it.
  const std::string seat_text = seat_actions::KickSeatText(seats_, token);
  Json::Value notify(Json::objectValue);
  notify[names::kKickReasonKey] = reason;
  nim_ruzerazo::RuzeRazo::KickMemberAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), token, WriteCompactJson(notify),
      ToWeakCallback([this, token, server_kick, seat_text](int64_t room_id, int code) {
        QLOG_APP(kLogKick) << LoggedAccount(token) << seat_text << code;
        // A failed kick ends here, logged but with the member left in the lists. Success is posted
        // to the UI thread, because the result changes lists and seats that the window shows.
        if (code != names::kCodeOk) return;
        PostTask(kThreadUI, ToWeakCallback([this, room_id, token, server_kick, seat_text] {
                   OnKickOutResult(room_id, token, server_kick, seat_text);
                 }));
      }));
}

void RuzeRazoForm::OnKickOutResult(int64_t room_id, const std::string& token, bool server_kick,
                                   const std::string& seat_text) {
  // The answer comes later, and the manager may be in another room by then. A result for the old
  // room must not remove the same user from the new one.
  if (room_id != RuzeRazoManager::GetInstance()->GetRoomId()) return;
  // The seat menu passes true, so the service is told of the kick as well. Blacklisting passes
  // false, having sent its own InBlack request before. The local removal below follows in both
  // cases.
  if (server_kick) {
    RequestHelper::GetInstance()->SeverKickOut(room_info_.GetRoomIdString(), token, seat_text,
                                               std::to_string(room_info_.templet));
  }
  RemoveKickedMember(token);
}

void RuzeRazoForm::RemoveKickedMember(const std::string& token) {
  RemoveOnlineMember(token);
  RemoveFromWaitList(token);
  // Searches the guest seats and stops at the first match, which relies on a user holding at most
  // one of them.
  for (SeatView& seat : seats_.guests()) {
    if (seat.HasUser(token)) {
      dispatcher_.ClearSeat(seat);
      break;
    }
  }
}

// ---- Seats ---------------------------------------------------------------------------------------

bool RuzeRazoForm::TakeDownSeat(const SeatView* seat, bool by_host) {
  // Null is allowed because callers such as CarryToHostSeat pass the result of FindByToken
  // straight in. A null or empty seat sends nothing and returns false.
  if (!seat || !seat->IsOccupied()) return false;
  // The host's command names the seat and the user on it; the user's own command names the seat
  // alone.
  if (by_host) {
    SendSpeakFinishedByHost(std::to_string(seat->index), seat->token);
  } else {
    SendSpeakFinished(seat->index);
  }
  return true;
}

void RuzeRazoForm::LockSeat(const SeatView* seat) {
  if (!seat) return;
  SendLockSeat(seat->index);
  // The button is updated right after the send, without waiting for the command's reply.
  if (room_template_ == room_template::kBlindDate) UpdateStartButton();
}

bool RuzeRazoForm::MuteWords(const std::string& token, bool cancel) {
  if (token.empty()) return false;
  // Checked before cancel is looked at, so a refused user can be neither muted nor unmuted from
  // here; a tip is shown and nothing is sent.
  if (seat_actions::MuteWordsRefused(room_info_.templet, seats_, token)) {
    PostTip(kNoMuteOnSeat);
    return false;
  }
  if (cancel) {
    SendCancelMuteMsg(token);
  } else {
    SendMuteMsg(token);
  }
  return false;
}

bool RuzeRazoForm::OnSeatClick(ui::EventArgs* args) {
  // The seat widget travels in wParam, while pSender is the control that was clicked inside it.
  // Whoever raises this event must put a UiSeatView pointer there.
  auto* widget = args ? reinterpret_cast<UiSeatView*>(args->wParam) : nullptr;
  if (!widget) return false;
  SeatView& seat = widget->seat();
  seat_actions::SeatClickInput in;
  in.sender = args->pSender ? args->pSender->GetName() : L"";
  in.seat = &seat;
  // Null while the user has no seat. The two select-love cases read its index without a test, so
  // PlanSeatClick may return them only when own_seat is set.
  in.own_seat = seats_.FindByToken(my_token_);
  in.room_template = room_template_;
  in.section = seats_.section();
  in.self_male = AppContext::GetInstance()->GetAccountInfo().gender == names::kMaleGender;
  in.owner = IsOwner();
  switch (seat_actions::PlanSeatClick(in)) {
    case seat_actions::SeatClick::kPublish:
      // Written through the reference, so the mark stays with the seat after this handler returns.
      // The button is disabled before the send, so it cannot be clicked again while the result is
      // under way.
      seat.publish_done = true;
      if (ui::Control* publish = widget->FindSubControl(kPublishButton)) publish->SetEnabled(false);
      PublishSelectResult(seat.index, seat.token);
      break;
    case seat_actions::SeatClick::kSelectLove: SelectLove(in.own_seat->index, seat.index, seat.token); break;
    case seat_actions::SeatClick::kCancelSelectLove:
      CancelSelectLove(in.own_seat->index, seat.index, seat.token);
      break;
    case seat_actions::SeatClick::kShowCard: QueryMemberForProfile(seat.token); break;
    case seat_actions::SeatClick::kUpHostSeat: SendUpHostSeat(kHostSeatIndex, my_token_); break;
    case seat_actions::SeatClick::kRadioGuardInfo: RequestMyRadioGuardInfo(kGuardInfoOfEmptySeat); break;
    case seat_actions::SeatClick::kSpeakRequest: SendSpeakRequestForSeatType(seat.kind); break;
    case seat_actions::SeatClick::kNothing: break;
  }
  return true;
}

bool RuzeRazoForm::OnSeatMenuCommand(ui::EventArgs* args) {
  auto* widget = args ? reinterpret_cast<UiSeatView*>(args->wParam) : nullptr;
  if (!widget || !args->pSender) return false;
  const SeatView& seat = widget->seat();
  const std::wstring item = args->pSender->GetName();
  if (item == seat_menu::kLock) {
    // One item serves both directions: a locked seat is unlocked and a seat in another state is
    // locked. Locking goes through LockSeat for the sake of the blind date start button.
    if (seat.state == seat_state::kLocked) {
      SendUnlockSeat(seat.index);
    } else {
      LockSeat(&seat);
    }
  } else if (item == seat_menu::kMute) {
    if (seat.host_muted) {
      SendCancelMuteSeat(seat.index);
    } else {
      SendMuteSeat(seat.index);
    }
  } else if (item == seat_menu::kBeUpBox) {
    ShowSpeakerCandidates(seat.kind);
  } else if (item == seat_menu::kHostSetBox) {
    ShowHostSettingForm();
  } else if (item == kXiamai) {
    // The occupancy test is needed here because SendSpeakFinished is called directly; the
    // by-master item below leaves that test to TakeDownSeat.
    if (seat.IsOccupied()) SendSpeakFinished(seat.index);
  } else if (item == kXiamaiByMaster) {
    TakeDownSeat(&seat, true);
  } else if (item == kKickOutItem) {
    KickOut(seat.token, true, names::kKickReason);
  } else if (item == kDashangItem) {
    // The user on the seat is the one to tip; an empty seat names nobody.
    ShowDaShangForm(seat.IsOccupied() ? seat.token : "");
  } else if (item == seat_menu::kOtherDownBox) {
    // Acts on the host seat, whichever seat the menu was opened on, and names its present
    // occupant, not the local user.
    if (seats_.host().IsOccupied()) SendLeaveHostSeat(seats_.host().token);
  } else if (item == seat_menu::kUpSelfBox) {
    // Without a host nobody can join, so a toast replaces the request. With one, a radio room asks
    // for guard info on guard seats, a dispatch order room sends a speak request, and other
    // templates do nothing.
    if (RuzeRazoManager::GetInstance()->GetHostToken().empty()) {
      PostToast(kNoHostToJoin);
    } else if (room_info_.templet == room_template::kRadio) {
      if (IsGuardKind(seat.kind)) RequestMyRadioGuardInfo(seat.kind);
    } else if (room_info_.templet == room_template::kDispatchOrder) {
      SendSpeakRequestForSeatType(seat.kind);
    }
  } else if (item == seat_menu::kMyselfOpt) {
    // Read before the box opens and captured by its callback, so the answer is applied to the
    // question that was shown, even if the seat changes meanwhile. Rooms other than radio switch
    // without asking.
    const bool on = seat.HasUser(my_token_);
    if (room_info_.templet == room_template::kRadio) {
      ShowMsgBox(GetHWND(), on ? kConfirmDown : kConfirmUp, names::kBoxTitle, names::kBoxYes, names::kBoxNo,
                 ToWeakCallback([this, on](MsgBoxRet ret) {
                   if (ret == MB_YES) ToggleSelfHostSeat(on);
                 }));
    } else {
      ToggleSelfHostSeat(on);
    }
  } else if (item.find(kAdminItem) != std::wstring::npos) {
    // The item is matched by a part of its name, so a longer name containing admin_item also lands
    // here. The user comes from the item's data ID, not from the seat.
    CarryToHostSeat(nbase::WideToUTF8(args->pSender->GetDataID()));
  } else if (item == kSetBlackItem) {
    ShowInBlackDetailForm(seat.token);
  }
  return true;
}

void RuzeRazoForm::ToggleSelfHostSeat(bool leave) {
  const SeatView* own = seats_.FindByToken(my_token_);
  if (own && own->index != kHostSeatIndex) {
    // Off the guest seat first; that command's reply goes on to the host seat.
    SetPendingHostSeat(true);
    // Sent after the flag is set, so that the reply finds it. For a user on guest seat 3 this
    // sends SendSpeakFinished(3) and nothing more, whatever leave says.
    SendSpeakFinished(own->index);
    return;
  }
  if (leave) {
    SendLeaveHostSeat(my_token_);
  } else {
    SendUpHostSeat(kHostSeatIndex, my_token_);
  }
}

// ---- Pickers and dialogs -------------------------------------------------------------------------

void RuzeRazoForm::ShowSpeakerCandidates(int seat_type) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const int templet = manager->GetRoomInfo().templet;
  const std::string host = GetHostToken();
  std::vector<RoomMember> candidates;
  for (const RoomMember& member : online_members_.members()) {
    // The host is compared only when there is one: GetHostToken returns an empty string for a free
    // host seat, which would otherwise match a member with an empty token.
    if (IsOnSeat(member.token) || (!host.empty() && member.token == host)) continue;
    bool fits = false;
    // The template decides who may be offered the seat. One not listed here leaves fits false for
    // everybody, so the picker opens with an empty list.
    switch (templet) {
      case room_template::kRadio: fits = manager->HasGuardLevel(member.token, seat_type); break;
      case room_template::kDispatchOrder:
        // The boss seat is open to anybody, an order guest seat only to members whose is_god is
        // "1". A member with "0" is thus offered for the first and not for the second, and other
        // seat kinds offer nobody.
        fits = seat_type == seat_kind::kBoss || (seat_type == seat_kind::kOrderGuest && member.is_god == "1");
        break;
      case room_template::kBlindDate:
      case room_template::kPlain: fits = true; break;
      default: break;
    }
    if (!fits) continue;
    // A copy takes the wanted seat type, so the entry in online_members_ keeps its own.
    RoomMember candidate = member;
    candidate.seat_type = seat_type;
    candidates.push_back(std::move(candidate));
  }
  // Captured by value, since the local list may be gone when the task runs.
  PostTask(kThreadUI, ToWeakCallback([this, candidates] { ShowSpeakerSettingForm(candidates); }));
}

void RuzeRazoForm::ShowSpeakerSettingForm(const std::vector<RoomMember>& candidates) {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoDialogs) << L"ShowSpeakerSettingForm";
    return;
  }
  // The picker's rows use the window's own member-row handlers, so changing those handlers changes
  // this dialog too.
  dialogs->ShowSpeakerSetting(GetHWND(), candidates,
                              ToWeakCallback([this](ui::EventArgs* args) { return OnMemberRowClick(args); }),
                              ToWeakCallback([this](ui::EventArgs* args) { return OnMemberRowMenu(args); }));
}

void RuzeRazoForm::ShowHostSettingForm() {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoDialogs) << L"ShowHostSettingForm";
    return;
  }
  // The dialog gets the present host, or an empty string for a free seat. The token it returns
  // goes to CarryToHostSeat, which takes that user down if he is already the host, asks before
  // moving a guest, and otherwise sends the host-seat command at once.
  dialogs->ShowHostSetting(GetHWND(), GetHostToken(),
                           ToWeakCallback([this](const std::string& token) { CarryToHostSeat(token); }));
}

void RuzeRazoForm::ShowDaShangForm(const std::string& token) {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoDialogs) << L"ShowDaShangForm";
    return;
  }
  // The guest seats in order, then the host seat.
  std::vector<RoomMember> recipients;
  for (const SeatView& seat : seats_.guests()) {
    if (seat.IsOccupied()) recipients.push_back(seat.member);
  }
  if (seats_.host().IsOccupied()) recipients.push_back(seats_.host().member);
  // The token may be empty, as from the menu of an empty seat; the recipients are gathered from
  // the seats regardless of it.
  dialogs->ShowDaShang(GetHWND(), room_template_, token, recipients);
}

void RuzeRazoForm::ShowAdminSettingForm() {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoDialogs) << L"ShowAdminSettingForm";
    return;
  }
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Both room IDs are read from the manager as the dialog opens: the text one from the room info,
  // and the numeric one that KickOut also uses for its IM call.
  dialogs->ShowAdminSetting(GetHWND(), manager->GetRoomInfo().GetRoomIdString(), manager->GetRoomId());
}

void RuzeRazoForm::ShowBlackListSettingForm() {
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoDialogs) << L"ShowBlackListSettingForm";
    return;
  }
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Takes the room from the manager, as the admin dialog does, and not from this window's
  // room_info_.
  dialogs->ShowBlackListSetting(GetHWND(), manager->GetRoomInfo().GetRoomIdString(), manager->GetRoomId());
}
