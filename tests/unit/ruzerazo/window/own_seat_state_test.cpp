// The own seat's record: guard seats belong to one host, and a new holder of the host seat
// voids them.
#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/window/own_seat_state.h"

namespace own_seat_state_test {

void HoldAllGuards(OwnSeatState& own) {
  own.has_gold_guard = own.has_silver_guard = own.has_bronze_guard = true;
  GuardSeatRecord record;
  record.seat_type = 2;
  record.time_diff = "3天";
  own.guard_seats.push_back(record);
}

bool HoldsAny(const OwnSeatState& own) {
  return own.has_gold_guard || own.has_silver_guard || own.has_bronze_guard || !own.guard_seats.empty();
}

TEST(OwnSeatStateTest, StartsOffSeatWithoutGuardSeats) {
  const OwnSeatState own;
  EXPECT_EQ(own.mic_state, self_mic::kOffSeat);
  EXPECT_EQ(own.seat_index, -1);
  EXPECT_FALSE(HoldsAny(own));
  EXPECT_EQ(own.guard_host(), "");
}

TEST(OwnSeatStateTest, AnotherHolderOfTheHostSeatDropsTheGuardSeatsTheSameHolderKeepsThem) {
  struct Step {
    const char* host;  // who holds the host seat now
    bool dropped;      // the guard seats known before are gone
  };
  // Each step starts with the guard seats held for the host seen last.
  const Step steps[] = {
      {"host-a", true},   // the first host seen: nothing was his before
      {"host-a", false},  // the same host, seen again by the next room state
      {"host-b", true},   // the seat changed hands
      {"", true},         // the host left his seat
      {"", false},        // still free
      {"host-b", true},   // back: what he holds is asked again
  };
  OwnSeatState own;
  own.mic_state = self_mic::kSpeaking;
  own.token = "me";
  for (const Step& s : steps) {
    HoldAllGuards(own);
    EXPECT_EQ(own.FollowHost(s.host), s.dropped) << s.host;
    EXPECT_EQ(HoldsAny(own), !s.dropped) << s.host;
    EXPECT_EQ(own.guard_host(), s.host);
    // The rest of the record is the own seat's, not the host's.
    EXPECT_EQ(own.mic_state, self_mic::kSpeaking);
    EXPECT_EQ(own.token, "me");
  }
}

}  // namespace own_seat_state_test

namespace own_seat_state_guard_test {

GuardSeatRecord Seat(int type, const char* left) {
  GuardSeatRecord record;
  record.seat_type = type;
  record.time_diff = left;
  return record;
}

TEST(OwnSeatStateGuardTest, TheFlagsFollowEachReplyForTheSeatedHostExactly) {
  OwnSeatState own;
  own.FollowHost("host-a");
  ASSERT_TRUE(own.ApplyGuardSeats("host-a", {Seat(2, "30"), Seat(9, "1"), Seat(0, "1")}));
  EXPECT_FALSE(own.has_gold_guard);
  EXPECT_TRUE(own.has_silver_guard);
  EXPECT_FALSE(own.has_bronze_guard) << "types outside 1 to 3 hold nothing";
  ASSERT_NE(own.FindGuardSeat(2), nullptr);
  EXPECT_EQ(own.FindGuardSeat(2)->time_diff, "30");

  // The silver seat expired, a gold one was bought: the next reply says so.
  ASSERT_TRUE(own.ApplyGuardSeats("host-a", {Seat(1, "30")}));
  EXPECT_TRUE(own.has_gold_guard);
  EXPECT_FALSE(own.has_silver_guard);
  EXPECT_EQ(own.FindGuardSeat(2), nullptr);

  ASSERT_TRUE(own.ApplyGuardSeats("host-a", {}));
  EXPECT_FALSE(own.has_gold_guard || own.has_silver_guard || own.has_bronze_guard);
}

TEST(OwnSeatStateGuardTest, AReplyForAHostNoLongerSeatedIsDropped) {
  OwnSeatState own;
  own.FollowHost("host-a");
  own.FollowHost("host-b");  // the seat changed hands while the request was out
  EXPECT_FALSE(own.ApplyGuardSeats("host-a", {Seat(1, "30")}));
  EXPECT_FALSE(own.has_gold_guard);
  EXPECT_TRUE(own.guard_seats.empty());
  own.FollowHost("");
  EXPECT_FALSE(own.ApplyGuardSeats("", {Seat(1, "30")})) << "nobody on the host seat";
  EXPECT_FALSE(own.has_gold_guard);
}

}  // namespace own_seat_state_guard_test
