// How far the room window's room has come, as its header shows it. Plain state, UI thread.
#pragma once

#include <string>

enum class RoomEntryState {
  kOpening,  // the window asked the room session to create or join the room
  kOpened,   // the room is open; voice and the IM chat room are on their way
  kEntered,  // the IM chat room was entered
  kFailed,   // the room could not be opened or entered
  kLeaving,  // the user leaves or the owner closes the room
};

// The header's words for the state.
const wchar_t* RoomEntryStateText(RoomEntryState state);
// The state the header shows: a room entered whose room state has not arrived yet is still
// being entered, as the loading cover over it says.
RoomEntryState ShownEntryState(RoomEntryState state, bool room_state_arrived);
// Whether a later report may move the state on: a failed or leaving room stays so.
bool RoomEntryStateFinal(RoomEntryState state);
