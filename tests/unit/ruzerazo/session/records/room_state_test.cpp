/*
 * Checks how a room state and its seats are read from JSON, and how states touch the shared time
 * of the last arrival. That time lives outside any single state: building a state from JSON and
 * assigning one both set it, while default and copy construction leave it alone. Tests of it
 * therefore set a known value first and put it back to 0 at the end.
 */
#include "ruzerazo/session/records/room_state.h"

#include <chrono>

#include <gtest/gtest.h>

#include "ruzerazo/session/records/room_state_clock.h"
#include "json_test_util.h"

namespace {

int64_t NowSeconds() { return RoomStateClockNow(); }

TEST(SeatInfo, FieldsFromTheirKeys) {
  const SeatInfo seat(ParseFixture(R"({
    "isMute": "1", "isOpen": 1, "seatIndex": 3, "token": "t", "charm": 120, "isTop": "0",
    "selectIndex": "5", "selectToken": "st", "published": "1", "countDown": "30s"})"));
  EXPECT_EQ(seat.isMute, "1");
  EXPECT_EQ(seat.isOpen, "1");
  EXPECT_EQ(seat.seatIndex, "3");
  EXPECT_EQ(seat.token, "t");
  EXPECT_EQ(seat.charm, "120");
  EXPECT_EQ(seat.isTop, "0");
  EXPECT_EQ(seat.selectIndex, "5");
  EXPECT_EQ(seat.selectToken, "st");
  EXPECT_EQ(seat.published, "1");
  // Only countDown becomes an integer, taken from the leading digits of "30s"; the other fields
  // stay texts.
  EXPECT_EQ(seat.countDown, 30);
}

TEST(RoomState, FieldsListsAndHostSeat) {
  const RoomState state(ParseFixture(R"({
    "version": "7", "roomId": 88, "roomName": "房间", "tag": "tg", "template": 2,
    "section": 1, "surplusTime": "45",
    "masterSeat": {"token": "host", "seatIndex": "-1"},
    "seatList": [{"seatIndex": "0", "token": "a"}, {"seatIndex": "1"}],
    "waitingList": ["w1", 2, null],
    "radioWaitInfoList": [{"token": "r1", "seatType": 1}, {"token": "r2"}]})"));
  EXPECT_EQ(state.version, 7);
  EXPECT_EQ(state.roomId, "88");
  EXPECT_EQ(state.roomName, "房间");
  EXPECT_EQ(state.tag, "tg");
  EXPECT_EQ(state.template_, "2");
  EXPECT_EQ(state.section, "1");
  EXPECT_EQ(state.surplusTime, "45");
  EXPECT_EQ(state.masterSeat.token, "host");
  ASSERT_EQ(state.seatList.size(), 2u);
  EXPECT_EQ(state.seatList[0].token, "a");
  EXPECT_EQ(state.seatList[1].seatIndex, "1");
  // Each entry keeps its place: the number 2 becomes "2" and null becomes an empty text instead of
  // being skipped.
  EXPECT_EQ(state.waitingList, (std::vector<std::string>{"w1", "2", ""}));
  ASSERT_EQ(state.radioWaitInfoList.size(), 2u);
  EXPECT_EQ(state.radioWaitInfoList[0].token, "r1");
  EXPECT_EQ(state.radioWaitInfoList[0].seatType, "1");
  // The second entry has no seatType, and the value of the entry before it must not carry over.
  EXPECT_EQ(state.radioWaitInfoList[1].seatType, "");
}

// A seatList sent as an object is accepted as a list of its values. jsoncpp keeps object members
// sorted by key, so "a" comes before "b" whatever the order in the text. A string or a number in
// place of a list gives an empty one.
TEST(RoomState, MissingHostSeatAndListsGiveDefaults) {
  const RoomState state(ParseFixture(R"({"seatList": {"b": {"token": "second"}, "a": {"token": "first"}},
                                         "waitingList": "x", "radioWaitInfoList": 3})"));
  EXPECT_EQ(state.masterSeat.token, "");
  EXPECT_EQ(state.masterSeat.countDown, 0);
  ASSERT_EQ(state.seatList.size(), 2u);
  EXPECT_EQ(state.seatList[0].token, "first");
  EXPECT_EQ(state.seatList[1].token, "second");
  EXPECT_TRUE(state.waitingList.empty());
  EXPECT_TRUE(state.radioWaitInfoList.empty());
}

TEST(RoomState, BuildingAndAssigningMarkTheArrivalCopyingDoesNot) {
  SetLastRoomStateTime(0);
  const RoomState empty;
  EXPECT_EQ(GetLastRoomStateTime(), 0) << "a default state is no arrival";

  int64_t before = NowSeconds();
  const RoomState built(ParseFixture(R"({"roomId": "1"})"));
  // The arrival has to lie between the two clock readings around the construction. Bounds are used
  // because the second may change in between.
  EXPECT_GE(GetLastRoomStateTime(), before);
  EXPECT_LE(GetLastRoomStateTime(), NowSeconds());

  // 5 serves as a marker: if it is still there afterwards, the copy wrote nothing.
  SetLastRoomStateTime(5);
  RoomState copy(built);
  EXPECT_EQ(GetLastRoomStateTime(), 5);
  EXPECT_EQ(copy.roomId, "1");

  RoomState target;
  before = NowSeconds();
  // target already exists, so this is an assignment and not a copy construction, and it marks the
  // arrival.
  target = built;
  EXPECT_EQ(target.roomId, "1");
  EXPECT_GE(GetLastRoomStateTime(), before);

  SetLastRoomStateTime(5);
  // The default state itself marks nothing; the assignment does, even though it empties the
  // target.
  target = RoomState();
  EXPECT_EQ(target.roomId, "");
  // before was taken ahead of the previous assignment and still serves, since the marker 5 lies
  // below it.
  EXPECT_GE(GetLastRoomStateTime(), before);
  // The time is shared by the whole process, so it is reset for whatever test runs next.
  SetLastRoomStateTime(0);
}

}  // namespace
