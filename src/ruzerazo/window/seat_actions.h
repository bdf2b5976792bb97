// What the local user's seat actions decide before anything is sent: the seat an accepted
// member goes to, whether muting a member's words is refused, the seat a kick names, and what
// a click on a seat does. Plain state over the seat board and the reservations; the window
// sends what these decide. UI thread only.
#pragma once

#include <string>

#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/window/seat_board.h"

class SeatIndexManager;

namespace seat_actions {

// The seat chosen for an accepted member, reserved for him; -1: none. `no_free_seat`: the
// template has seats of the member's kind but none is free, which the user is told.
struct AcceptSeat {
  int seat = -1;
  bool no_free_seat = false;
};
AcceptSeat ChooseAcceptSeat(int room_template, const RoomMember& member, const SeatBoard& board,
                            SeatIndexManager& reservations);

// A seated guest's words are not muted, nor unmuted, outside the dispatch-order room.
bool MuteWordsRefused(int room_templet, const SeatBoard& board, const std::string& token);

// The seat a kick names, read when the kick is asked: the holder's seat index as decimal
// text, "-1" for the host seat or no seat.
std::string KickSeatText(const SeatBoard& board, const std::string& token);

enum class SeatClick {
  kNothing,
  kPublish,           // the host publishes the blind-date seat's choice
  kSelectLove,        // the own guest seat chooses this seat
  kCancelSelectLove,  // ... or takes its choice back
  kShowCard,          // the seated user's card
  kUpHostSeat,        // the own user takes the empty host seat
  kRadioGuardInfo,    // a radio room's empty seat: the own guard seats are asked first
  kSpeakRequest,      // a request for a seat of this kind
};

struct SeatClickInput {
  std::wstring sender;        // the control clicked: "seat" or "publish"
  const SeatView* seat = nullptr;
  const SeatView* own_seat = nullptr;  // the seat the own user holds, if any
  int room_template = 0;
  int section = 0;            // BlindDateSection
  bool self_male = false;     // the own account's gender is "1"
  bool owner = false;
};
SeatClick PlanSeatClick(const SeatClickInput& in);

}  // namespace seat_actions
