// Where the rooms of a tab's list went in its next reply, so that a row keeps showing its room
// (moved, not made again) and only the rooms added or changed are filled anew. Plain state.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "login/records/room_info.h"

// For each index of `before`, the index of the same room in `after`, or nothing when it is no
// longer listed. Rooms are told by their id; an id listed more than once pairs in list order;
// a room without an id pairs with nothing (it cannot be told from another).
std::vector<std::optional<size_t>> RoomMoves(const std::vector<RoomInfo>& before,
                                             const std::vector<RoomInfo>& after);
