// What "create_room" does with each answer about the user's own room.
#include "lobby/own_room_status.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace {

// An accepted reply is decided by its result, where the text "1" counts like the number 1 and
// values outside 0 to 3, such as 4 and -1, do nothing. A refused reply is decided by its code:
// 8010 acts like result 3, while another code or an empty one does nothing.
TEST(OwnRoomStatusTest, EachAnswerHasItsAction) {
  struct Case {
    bool accepted;
    Json::Value result;
    const char* code;
    OwnRoomAction action;
  };
  const Case cases[] = {
      {true, Json::Value(0), "8000", OwnRoomAction::kFrozen},
      {true, Json::Value(1), "8000", OwnRoomAction::kReopen},
      {true, Json::Value(2), "8000", OwnRoomAction::kCreate},
      {true, Json::Value(3), "8000", OwnRoomAction::kCreateEnded},
      {true, Json::Value("1"), "8000", OwnRoomAction::kReopen},
      {true, Json::Value(4), "8000", OwnRoomAction::kNothing},
      {true, Json::Value(-1), "8000", OwnRoomAction::kNothing},
      {false, Json::Value(), "8010", OwnRoomAction::kCreateEnded},
      {false, Json::Value(), "8001", OwnRoomAction::kNothing},
      {false, Json::Value(), "", OwnRoomAction::kNothing},
  };
  for (const auto& c : cases) {
    // The message prints all three inputs, so a failing row can be told from the others.
    EXPECT_EQ(OwnRoomActionFor(c.accepted, c.result, c.code), c.action)
        << c.accepted << " " << c.result.toStyledString() << " " << c.code;
  }
}

}  // namespace
