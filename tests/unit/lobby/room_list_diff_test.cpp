// Where a tab's rooms went in its next reply: told by id, duplicates paired in order, rooms
// without an id paired with nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lobby/room_list_diff.h"

namespace {

// The title is derived from the id, so two rooms with the same id are equal in both fields and can
// be told apart by position alone.
std::vector<RoomInfo> Rooms(const std::vector<std::string>& ids) {
  std::vector<RoomInfo> rooms;
  for (const std::string& id : ids) {
    RoomInfo room;
    room.room_id = id;
    room.room_title = "title " + id;
    rooms.push_back(room);
  }
  return rooms;
}

// A default-constructed optional is empty: the room has no place in the next list.
constexpr std::optional<size_t> kGone;

TEST(RoomListDiffTest, EachRoomGoesWhereTheNextListHasIt) {
  const struct {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    // One entry per room of before, holding its index in after. From a,b,c,d to d,b,a,c the result
    // is 2,1,3,0: a is now at 2, b at 1, c at 3 and d at 0. An empty before gives an empty result,
    // whatever after holds.
    std::vector<std::optional<size_t>> moves;
  } cases[] = {
      {"the same list", {"a", "b", "c"}, {"a", "b", "c"}, {0, 1, 2}},
      {"one added on top", {"a", "b", "c"}, {"n", "a", "b", "c"}, {1, 2, 3}},
      {"one added at the end", {"a", "b"}, {"a", "b", "n"}, {0, 1}},
      {"one removed", {"a", "b", "c"}, {"a", "c"}, {0, kGone, 1}},
      {"moved up and down", {"a", "b", "c", "d"}, {"d", "b", "a", "c"}, {2, 1, 3, 0}},
      {"all replaced", {"a", "b"}, {"x", "y"}, {kGone, kGone}},
      {"emptied", {"a", "b"}, {}, {kGone, kGone}},
      {"first filled", {}, {"a", "b"}, {}},
      {"an id twice pairs in order", {"a", "b", "a"}, {"a", "a", "b"}, {0, 2, 1}},
      {"an id twice, once left", {"a", "a", "b"}, {"b", "a"}, {1, kGone, 0}},
      {"no id pairs with nothing", {"", "a", ""}, {"", "a", ""}, {kGone, 1, kGone}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoomMoves(Rooms(c.before), Rooms(c.after)), c.moves) << c.what;
  }
}

}  // namespace
