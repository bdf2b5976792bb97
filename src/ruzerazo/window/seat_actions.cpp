/*
 * Turns the seat board's present state into decisions handed back as plain values; no command is
 * sent and no control is touched. The room template steers most branches, and a negative index
 * stands for no guest seat. Accepting a member also consults the reservations, which hold seats
 * already promised to members the board may not show yet.
 */
#include "ruzerazo/window/seat_actions.h"

#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace seat_actions {

namespace {

constexpr wchar_t kSeatSender[] = L"seat";
constexpr wchar_t kPublishSender[] = L"publish";

}  // namespace

AcceptSeat ChooseAcceptSeat(int room_template, const RoomMember& member, const SeatBoard& board,
                            SeatIndexManager& reservations) {
  AcceptSeat chosen;
  int kind = seat_kind::kUnset;
  switch (room_template) {
    case room_template::kDispatchOrder:
    case room_template::kRadio: kind = member.seat_type; break;
    case room_template::kBlindDate: kind = member.IsMale() ? seat_kind::kMale : seat_kind::kFemale; break;
    case room_template::kPlain:
      // Seats have no kinds to match here, and no_free_seat stays false even when none is found.
      chosen.seat = board.PickFreeSeat(member.token, reservations);
      return chosen;
    default: return chosen;
  }
  // A member who already holds a reservation gets no second seat: the result is -1 with
  // no_free_seat false, so a repeated accept is not reported as a full room.
  if (reservations.HasToken(member.token)) return chosen;
  chosen.seat = board.PickFreeSeatOfKind(member.token, kind, reservations);
  chosen.no_free_seat = chosen.seat < 0;
  return chosen;
}

bool MuteWordsRefused(int room_templet, const SeatBoard& board, const std::string& token) {
  return room_templet != room_template::kDispatchOrder && board.IsOnSeat(token);
}

std::string KickSeatText(const SeatBoard& board, const std::string& token) {
  // An empty token is never looked up, so it cannot match a seat without a user.
  const SeatView* seat = token.empty() ? nullptr : board.FindByToken(token);
  return std::to_string(seat ? seat->index : kHostSeatIndex);
}

SeatClick PlanSeatClick(const SeatClickInput& in) {
  if (!in.seat) return SeatClick::kNothing;
  const SeatView& seat = *in.seat;
  if (in.sender == kPublishSender) return SeatClick::kPublish;
  if (in.sender != kSeatSender) return SeatClick::kNothing;
  // Covers every state but open; a seat there without a user ends in kNothing.
  if (seat.state != seat_state::kOpen) {
    const bool own_guest = in.own_seat && in.own_seat->kind != seat_kind::kHost;
    if (in.room_template == room_template::kBlindDate && in.section == blind_date_section::kSelect && own_guest) {
      // A male seat is chosen by a woman, a female seat by a man; nothing else.
      const bool allowed = (seat.kind == seat_kind::kMale && !in.self_male) ||
                           (seat.kind == seat_kind::kFemale && in.self_male);
      if (!allowed) return SeatClick::kNothing;
      // With seat 3 chosen, a click on 3 takes the choice back and a click on 4 chooses 4.
      return seat.index == in.own_seat->selected_index ? SeatClick::kCancelSelectLove : SeatClick::kSelectLove;
    }
    return seat.token.empty() ? SeatClick::kNothing : SeatClick::kShowCard;
  }
  // An empty seat, for a user who sits on none.
  if (in.own_seat) return SeatClick::kNothing;
  // Tested before the section and owner rules, so neither keeps a user off an open host seat.
  if (seat.kind == seat_kind::kHost) return SeatClick::kUpHostSeat;
  if (in.room_template == room_template::kBlindDate) {
    if (in.section != blind_date_section::kPrepare) return SeatClick::kNothing;
    const bool fits = in.self_male ? seat.kind == seat_kind::kMale : seat.kind == seat_kind::kFemale;
    if (!fits) return SeatClick::kNothing;
  }
  // From here on only guest seats are left, and the owner does not ask for those.
  if (in.owner) return SeatClick::kNothing;
  return in.room_template == room_template::kRadio ? SeatClick::kRadioGuardInfo : SeatClick::kSpeakRequest;
}

}  // namespace seat_actions
