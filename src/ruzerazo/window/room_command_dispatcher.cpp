/*
 * Looks a command's code up in a fixed table and runs one handler, which changes the seat board or
 * the wait lists and then has the window show the result. SetSeatMember and ClearSeat hold the
 * shared steps of filling and emptying a seat, including the local user's microphone state.
 * Commands whose effect is not fully carried in their own fields, such as a host change, make the
 * window fetch the room again. Some handlers also push a notice or a result onto the message
 * queue.
 */
#include "ruzerazo/window/room_command_dispatcher.h"

#include <string_view>
#include <utility>

#include "api/api_constants.h"
#include "app/log/log.h"
#include "common/json/json_read.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ruzerazo/window/wait_lists.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace rc = api_protocol::room_command;

namespace {

constexpr wchar_t kRejectedToast[] = L"您未通过申请";
constexpr wchar_t kUnmuteText[] = L"取消静音";
constexpr wchar_t kMuteText[] = L"静音";
constexpr wchar_t kSelectTip[] = L"请点击头像选择心动的";
constexpr wchar_t kGoddess[] = L"女神";
constexpr wchar_t kGod[] = L"男神";
constexpr char kInLove[] = "1";
constexpr wchar_t kLogNoticeWithoutToken[] = L"room command {0} seat {1} names no user: no notice row";

constexpr int kFirstTemplate = 1;
constexpr int kLastTemplate = 4;

}  // namespace

RoomCommandDispatcher::RoomCommandDispatcher(RoomCommandWindow& window, SeatBoard& seats,
                                             WaitLists& wait_lists,
                                             SeatIndexManager& reservations,
                                             RoomMessageQueue& queue)
    : window_(window),
      seats_(seats),
      wait_lists_(wait_lists),
      reservations_(reservations),
      queue_(queue) {}

bool RoomCommandDispatcher::IsRefreshCommand(const std::string& cmd) {
  return cmd == rc::kReloadRoomInfo || cmd == rc::kReloadRoomInfoToo;
}

void RoomCommandDispatcher::Handle(const RoomCommandInfo& command) {
  using D = RoomCommandDispatcher;
  using C = const RoomCommandInfo&;
  // The lambdas capture nothing, so they convert to plain function pointers and one static table
  // serves all dispatchers. Being written inside a member function, they may call the private
  // handlers.
  struct Route {
    const char* code;
    void (*handle)(D&, C);
  };
  // Compared in this order, first match wins; "12", "15", "17", "0Y" and unknown codes do
  // nothing.
  static const Route kRoutes[] = {
      {rc::kLeaveRoom, [](D& d, C c) { d.RemoveMemberFromSeat(c.token); }},
      {rc::kSpeakRequest, [](D& d, C c) { d.OnSpeakRequested(c); }},
      {rc::kSpeakReject, [](D& d, C c) { d.OnReject(c); }},
      {rc::kCancelSpeakRequest, [](D& d, C c) { d.OnCancelRequest(c); }},
      {rc::kSpeakFinished, [](D& d, C c) { d.OnSpeakFinished(c); }},
      {rc::kSpeakFinishedByHost, [](D& d, C c) { d.OnTakenOffByHost(c); }},
      {rc::kSpeakAccept, [](D& d, C c) { d.OnTakeOnSeat(c); }},
      {rc::kSpeakByHost, [](D& d, C c) { d.OnTakeOnSeat(c); }},
      {rc::kLockSeat, [](D& d, C c) { d.OnLockSeat(c); }},
      {rc::kUnlockSeat, [](D& d, C c) { d.OnUnlockSeat(c); }},
      {rc::kMuteSeat, [](D& d, C c) { d.OnMuteSeat(c, true); }},
      {rc::kCancelMuteSeat, [](D& d, C c) { d.OnMuteSeat(c, false); }},
      {rc::kChangeToPrepareSection, [](D& d, C) { d.window_.EnterSection(blind_date_section::kPrepare); }},
      {rc::kChangeToSelectSection, [](D& d, C c) { d.OnSelectSection(c); }},
      {rc::kChangeToPublishSection, [](D& d, C) { d.window_.EnterSection(blind_date_section::kPublish); }},
      {rc::kPublish, [](D& d, C c) { d.OnPublish(c); }},
      {rc::kRoomInfoChanged, [](D& d, C c) { d.OnRoomInfoChanged(c); }},
      {rc::kUpHostSeat, [](D& d, C c) { d.OnHostSeat(c); }},
      {rc::kLeaveHostSeat, [](D& d, C c) { d.OnHostSeat(c); }},
      {rc::kMuteMsg, [](D& d, C c) { d.OnMuteMsg(c); }},
      {rc::kSelect, [](D& d, C c) { d.OnSelect(c); }},
      {rc::kCancelSelect, [](D& d, C c) { d.OnCancelSelect(c); }},
      {rc::kClearWaitList, [](D& d, C c) { d.OnWaitListCleared(c); }},
  };
  if (command.cmd.empty()) return;
  for (const Route& route : kRoutes) {
    if (command.cmd == route.code) {
      route.handle(*this, command);
      return;
    }
  }
}

// An empty token yields a blank member without asking the cache. Callers get a usable record
// either way, so a seat can be filled before the cache has the full one.
RoomMember RoomCommandDispatcher::MemberOf(const RoomCommandInfo& command) {
  RoomMember member;
  if (command.token.empty() || window_.GetMemberInfo(command.token, member)) return member;
  // Starts from a blank record so that nothing a failed lookup wrote into it mixes with the
  // command's fields.
  member = RoomMember{};
  member.token = command.token;
  member.nickname = command.nickname;
  member.nickName = command.nickname;
  member.avatar = command.avatar;
  member.gender = command.gender;
  member.birthday = command.birthday;
  member.diamond_vip_level_v2 = command.diamond_vip_level_v2;
  member.vip_status = command.vipStatus;
  member.charm = StringToInt(command.charm);
  return member;
}

// Builds a snapshot from the window and the board at each call. Take a new one after the section,
// template or host changes, because an old one does not follow.
SeatContext RoomCommandDispatcher::Context() const {
  SeatContext ctx;
  ctx.my_token = window_.MyToken();
  ctx.self_male = window_.IsSelfMale();
  ctx.room_template = window_.RoomTemplate();
  ctx.section = seats_.section();
  ctx.self_host = window_.IsSelfHost();
  return ctx;
}

// When SetUser returns false the seat counts as not changed: the microphone state stays as it was
// and no redraw is asked for.
void RoomCommandDispatcher::SetSeatMember(SeatView& seat, const RoomMember& member) {
  // The round's charm decides the crown the member wears.
  if (!seat.SetUser(window_.WithRoundCharm(member), Context())) return;
  if (IsMine(member.token)) {
    // Publishing starts with the microphone muted.
    window_.SetSelfMicState(self_mic::kMuted);
    // Recorded as the user's own mute, so that a host's unmute arriving later in OnMuteSeat does
    // not open the microphone.
    seat.self_muted = true;
    seat.SetMuted(true);
  }
  if (window_.RoomTemplate() == room_template::kBlindDate) window_.UpdateStartButton();
  window_.SeatsChanged();
}

// The questions about who sits here and on what kind of seat come first, because ClearUser removes
// the user they depend on. The views are told last, when the seat has its final state.
void RoomCommandDispatcher::ClearSeat(SeatView& seat) {
  const bool mine = seat.occupied() && IsMine(seat.token);
  if (mine) window_.SetSelfMicState(self_mic::kOffSeat);
  // A boss leaving the boss seat of a dispatch-order room scores the order on his own client.
  if (window_.RoomTemplate() == room_template::kDispatchOrder && seat.kind == seat_kind::kBoss &&
      IsMine(seat.token)) {
    window_.PostShowScoreOrderForm();
  }
  reservations_.Release(seat.index, "");
  const SeatContext ctx = Context();
  seat.ClearUser(ctx);
  if (window_.RoomTemplate() == room_template::kBlindDate && seat.index != kHostSeatIndex) {
    // Outside the prepare section a seat left empty is locked like those the round closed.
    seat.CloseForRound(ctx);
    // The host's client only rechecks the start button here, and only in the prepare section. On a
    // male guest's client an emptied female seat gets locked, while an emptied male seat skips
    // this step.
    if (ctx.self_host) {
      if (seats_.section() == blind_date_section::kPrepare) window_.UpdateStartButton();
    } else if (seat.kind == (ctx.self_male ? seat_kind::kFemale : seat_kind::kMale)) {
      // An emptied seat of the other sex is closed to this viewer.
      seat.SetLocked(ctx);
    }
  }
  window_.SeatsChanged();
}

// The host seat is tried first and ends the search. The guest loop has no break, so a token found
// on several guest seats is cleared from each of them.
void RoomCommandDispatcher::RemoveMemberFromSeat(const std::string& token) {
  if (window_.Leaving() || token.empty()) return;
  if (seats_.host().HasUser(token)) {
    ClearSeat(seats_.host());
    if (window_.RoomTemplate() == room_template::kRadio) window_.FetchRoomInfo(false);
    return;
  }
  for (auto& seat : seats_.guests()) {
    if (seat.HasUser(token)) ClearSeat(seat);
  }
}

void RoomCommandDispatcher::OnSpeakRequested(const RoomCommandInfo& command) {
  RoomMember member = MemberOf(command);
  // MemberOf does not take the seat type from the command, so it is set here before the member
  // joins the wait lists.
  member.seat_type = StringToInt(command.seatType);
  if (wait_lists_.Add(member)) window_.WaitListsChanged();
  // Runs even when Add reports no change, so a repeated request still leaves the local user's
  // controls in the queued state.
  if (IsMine(command.token)) window_.SetSelfMicState(self_mic::kQueued);
}

void RoomCommandDispatcher::OnCancelRequest(const RoomCommandInfo& command) {
  if (wait_lists_.Remove(command.token)) window_.WaitListsChanged();
  window_.UpdateSpeakRequestButton(command.token, speak_button::kRequest, "");
}

// Serves both an accepted request and a seat given by the host. If the seat index names no guest
// seat, only the seating is skipped; the member still leaves the wait lists, and the button and
// notice still follow.
void RoomCommandDispatcher::OnTakeOnSeat(const RoomCommandInfo& command) {
  const RoomMember member = MemberOf(command);
  if (SeatView* seat = seats_.GuestByText(command.seatIndex)) SetSeatMember(*seat, member);
  if (wait_lists_.Remove(member.token)) window_.WaitListsChanged();
  window_.UpdateSpeakRequestButton(command.token, speak_button::kSeated, "");
  QueueCommandNotice(command);
  window_.MemberSeated(member.token);
}

void RoomCommandDispatcher::OnReject(const RoomCommandInfo& command) {
  if (wait_lists_.Remove(command.token)) window_.WaitListsChanged();
  if (IsMine(command.token)) {
    window_.ShowToast(kRejectedToast);
    window_.SetSelfMicState(self_mic::kOffSeat);
  }
  window_.UpdateSpeakRequestButton(command.token, speak_button::kRequest, "");
}

// The seat keeps two mutes apart, the host's and the user's own, and sounds only when neither
// holds. Example: with both set, a host's unmute clears `host_muted`, SetMuted is not called, and
// `muted` comes out as false || true, so the microphone stays muted.
void RoomCommandDispatcher::OnMuteSeat(const RoomCommandInfo& command, bool mute) {
  SeatView* seat = seats_.GuestByText(command.seatIndex);
  if (!seat) return;
  seat->host_muted = mute;
  if (mute || !seat->self_muted) seat->SetMuted(mute);
  window_.SeatsChanged();
  if (!seat->HasUser(window_.MyToken())) return;
  // Lifting the host's mute leaves the user's own mute in force.
  const bool muted = mute || seat->self_muted;
  window_.MuteMic(muted);
  // The button names what a click would do, so a muted user sees the unmute text.
  window_.SetMuteButtonText(muted ? kUnmuteText : kMuteText);
}

// The notice is queued whether or not the user is found on a guest seat, unlike in
// OnSpeakFinished, where it depends on finding him.
void RoomCommandDispatcher::OnTakenOffByHost(const RoomCommandInfo& command) {
  QueueCommandNotice(command);
  for (auto& seat : seats_.guests()) {
    if (seat.HasUser(command.token)) {
      ClearSeat(seat);
      break;
    }
  }
  // ClearSeat has released the seat the user sat on; this call covers the index the command names,
  // and runs even when he sat nowhere. An index that cannot be read falls back to the host seat's.
  reservations_.Release(ReadSeatIndex(command.seatIndex).value_or(kHostSeatIndex), command.token);
  window_.UpdateSpeakRequestButton(command.token, speak_button::kRequest, "");
}

void RoomCommandDispatcher::OnSpeakFinished(const RoomCommandInfo& command) {
  for (auto& seat : seats_.guests()) {
    if (seat.HasUser(command.token)) {
      QueueCommandNotice(command);
      ClearSeat(seat);
      // A freed seat of the other sex shows the closed-seat picture.
      if (window_.RoomTemplate() == room_template::kBlindDate && !window_.IsSelfHost() &&
          seat.kind == (window_.IsSelfMale() ? seat_kind::kFemale : seat_kind::kMale)) {
        seat.ShowClosedImage();
      }
      break;
    }
  }
  reservations_.Release(ReadSeatIndex(command.seatIndex).value_or(kHostSeatIndex), command.token);
  window_.UpdateSpeakRequestButton(command.token, speak_button::kRequest, "");
}

void RoomCommandDispatcher::OnLockSeat(const RoomCommandInfo& command) {
  const auto index = ReadSeatIndex(command.seatIndex);
  std::string token;
  if (SeatView* seat = index ? seats_.Guest(*index) : nullptr) {
    if (seat->HasUser(window_.MyToken())) {
      // The own mute ends with the user's stay on the seat. The seat is shown unmuted only if the
      // host's mute does not hold as well.
      seat->self_muted = false;
      if (!seat->host_muted) seat->SetMuted(false);
      window_.SetSelfMicState(self_mic::kOffSeat);
    }
    // Copied before SetLocked changes the seat, so the release below can still name who sat there.
    // With no matching seat it stays empty.
    token = seat->token;
    seat->SetLocked(Context());
    if (window_.RoomTemplate() == room_template::kBlindDate) window_.UpdateStartButton();
    window_.SeatsChanged();
  }
  reservations_.Release(index.value_or(kHostSeatIndex), token);
}

void RoomCommandDispatcher::OnUnlockSeat(const RoomCommandInfo& command) {
  if (SeatView* seat = seats_.GuestByText(command.seatIndex)) {
    seat->SetUnlocked(Context());
    window_.SeatsChanged();
  }
}

// Handles both going up to and leaving the host seat. The host seat itself is not edited here: the
// fetched room state brings it up to date. Only when the local user is the one going up do the
// fetch and the order number get their extra flag.
void RoomCommandDispatcher::OnHostSeat(const RoomCommandInfo& command) {
  const bool up = command.cmd == rc::kUpHostSeat;
  window_.UpdateSpeakRequestButton(command.token, up ? speak_button::kSeated : speak_button::kRequest,
                                   up ? rc::kUpHostSeat : "");
  const bool self_up = up && IsMine(command.token);
  window_.FetchRoomInfo(self_up);
  window_.RefreshOrderNo(false, self_up);
}

void RoomCommandDispatcher::OnMuteMsg(const RoomCommandInfo& command) {
  QueueCommandNotice(command);
  window_.FetchRoomInfo(false);
}

void RoomCommandDispatcher::OnSelectSection(const RoomCommandInfo&) {
  window_.EnterSection(blind_date_section::kSelect);
  const SeatView* own = seats_.FindByToken(window_.MyToken());
  // The tip is for a seated guest. FindByToken gives null for a user without a seat and may also
  // give the host seat, whose user makes no choice.
  if (own && own->index != kHostSeatIndex) {
    window_.PostTip(std::wstring(kSelectTip) + (window_.IsSelfMale() ? kGoddess : kGod));
  }
}

// Each viewer sees a different part of a choice. If seat 1 chooses seat 5, seat 1 remembers 5; the
// client of the user on seat 1 marks seat 5 and unmarks the other seats not of his own kind; the
// host's client marks seat 1, showing who has chosen but not whom.
void RoomCommandDispatcher::OnSelect(const RoomCommandInfo& command) {
  const auto selecting = ReadSeatIndex(command.seatIndex);
  const auto chosen = ReadSeatIndex(command.selectIndex);
  if (selecting && chosen) {
    seats_.Guest(*selecting)->selected_index = *chosen;
    const SeatView* own = seats_.FindByToken(window_.MyToken());
    if (own && own->index == *selecting) {
      const int own_kind = window_.IsSelfMale() ? seat_kind::kMale : seat_kind::kFemale;
      for (auto& seat : seats_.guests()) {
        if (seat.index == *chosen) {
          seat.SetSelected(true);
        } else if (seat.kind != own_kind) {
          seat.SetSelected(false);
        }
      }
    }
  }
  if (window_.IsSelfHost() && selecting) seats_.Guest(*selecting)->SetSelected(true);
  window_.SeatsChanged();
}

void RoomCommandDispatcher::OnCancelSelect(const RoomCommandInfo& command) {
  const auto selecting = ReadSeatIndex(command.seatIndex);
  if (!selecting) return;
  SeatView& seat = *seats_.Guest(*selecting);
  // Reads the old choice and resets it in one step; the old value is still needed below to find
  // the seat whose frame must go.
  const int remembered = std::exchange(seat.selected_index, kNoSelection);
  const SeatView* own = seats_.FindByToken(window_.MyToken());
  // The selecting user's frame was on the seat he had chosen.
  if (own && own->index == *selecting) {
    if (SeatView* chosen = seats_.Guest(remembered)) chosen->SetSelected(false);
  }
  if (window_.IsSelfHost()) seat.SetSelected(false);
  window_.SeatsChanged();
}

void RoomCommandDispatcher::OnRoomInfoChanged(const RoomCommandInfo& command) {
  // Comes before the template checks, so a new title or tag takes effect even when the template is
  // unchanged or refused.
  window_.ChangeRoomInfo(command.roomName, command.tag, command.template_);
  if (command.template_ == std::to_string(window_.RoomTemplate())) return;
  // A template this window cannot lay out keeps the one it has.
  const int room_template = StringToInt(command.template_);
  if (room_template < kFirstTemplate || room_template > kLastTemplate) return;
  // The new layout has to be in place before the fetch, so that the room state is applied to the
  // seats of the new template.
  window_.ChangeTemplate(room_template);
  window_.FetchRoomInfo(false);
  window_.UpdateSpeakRequestButton(command.token, speak_button::kSeated, rc::kRoomInfoChanged);
}

void RoomCommandDispatcher::OnPublish(const RoomCommandInfo& command) {
  // The queue's lock is held for the push only; the animation and the match window run
  // outside it.
  queue_.Push(room_queue::BlindDateResult{command});
  const auto selecting = ReadSeatIndex(command.seatIndex);
  const auto chosen =
      command.selectIndex.empty() ? std::nullopt : ReadSeatIndex(command.selectIndex);
  if (!selecting || !chosen) return;
  window_.StartHeartAnimation(*selecting, *chosen);
  if (command.inLove == kInLove) {
    window_.ShowMatch(*seats_.Guest(*selecting), *seats_.Guest(*chosen));
  }
}

// A user on any seat keeps his controls; one without a seat is put back to the off-seat view,
// whether or not a list changed.
void RoomCommandDispatcher::OnWaitListCleared(const RoomCommandInfo& command) {
  if (!wait_lists_.ClearSeatType(command.seatType).empty()) window_.WaitListsChanged();
  if (!seats_.FindByToken(window_.MyToken())) window_.ShowSelfOffSeat();
}

void RoomCommandDispatcher::QueueCommandNotice(const RoomCommandInfo& command) {
  // A notice tells what happened to a user: without one it would be a row about nobody.
  if (command.token.empty()) {
    QLOG_APP(kLogNoticeWithoutToken) << command.cmd << command.seatIndex;
    return;
  }
  queue_.Push(room_queue::CommandNotice{command});
}

// Two empty tokens would compare equal, so without the first test a command naming nobody could
// act on the local user's microphone.
bool RoomCommandDispatcher::IsMine(const std::string& token) const {
  return !token.empty() && token == window_.MyToken();
}
