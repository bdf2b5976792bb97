/*
 * Pure functions over the entry state: one picks its text, one holds back "entered" until the room
 * state is there, one marks the states that end the sequence.
 */
#include "ruzerazo/window/room_entry_state.h"

const wchar_t* RoomEntryStateText(RoomEntryState state) {
  switch (state) {
    case RoomEntryState::kOpening:
      return L"正在打开房间…";
    case RoomEntryState::kOpened:
      return L"正在进入房间…";
    case RoomEntryState::kEntered:
      return L"已进入房间";
    case RoomEntryState::kFailed:
      return L"进入房间失败";
    case RoomEntryState::kLeaving:
      return L"正在离开房间…";
  }
  // Reached only by a value outside the enumerators; the result is then empty, never null.
  return L"";
}

RoomEntryState ShownEntryState(RoomEntryState state, bool room_state_arrived) {
  return state == RoomEntryState::kEntered && !room_state_arrived ? RoomEntryState::kOpened : state;
}

bool RoomEntryStateFinal(RoomEntryState state) {
  return state == RoomEntryState::kFailed || state == RoomEntryState::kLeaving;
}
