/*
 * Pairs the rooms of two lists by id: the new list is indexed first, then the old one is walked in
 * order.
 */
#include "lobby/room_list_diff.h"

#include <deque>
#include <string>
#include <unordered_map>

std::vector<std::optional<size_t>> RoomMoves(const std::vector<RoomInfo>& before,
                                             const std::vector<RoomInfo>& after) {
  // The places of each id in the new list, first first.
  std::unordered_map<std::string, std::deque<size_t>> places;
  for (size_t i = 0; i < after.size(); ++i) {
    if (!after[i].room_id.empty()) places[after[i].room_id].push_back(i);
  }
  std::vector<std::optional<size_t>> moves(before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const auto it = places.find(before[i].room_id);
    if (it == places.end() || it->second.empty()) continue;
    // Taking the front uses the place up, so no two old rows get one index: before A, A, B and
    // after B, A give 1, nothing, 0.
    moves[i] = it->second.front();
    it->second.pop_front();
  }
  return moves;
}
