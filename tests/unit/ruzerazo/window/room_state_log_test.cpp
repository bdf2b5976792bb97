// The room state in the log: a summary, and only when the reply changed.
#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/window/room_state_log.h"

namespace {

constexpr char kHost[] = "ca676c549fb438ee19dae41c09facb7d";
constexpr char kGuest[] = "0123456789abcdef0123456789abcdef";

// A room state as the service sends it, with the tokens and the room's password in it.
std::string StateReply(int version, const std::string& seat_token) {
  return std::string(R"({"mcode":"200","msg":"","data":{"version":)") + std::to_string(version) +
         R"(,"roomId":"100003","password":"8888","masterSeat":{"token":")" + kHost +
         R"(","seatIndex":"-1"},"seatList":[{"token":")" + seat_token +
         R"(","seatIndex":"0"},{"token":"","seatIndex":"1"},{"token":"","seatIndex":"2"}],)" +
         R"("waitingList":[")" + kGuest + R"("],"radioWaitInfoList":[]}})";
}

TEST(RoomStateLogTest, SummaryShowsVersionSeatsAndCountsAndNoValueOfTheReply) {
  const struct {
    const char* name;
    std::string reply;
    std::string summary;
  } cases[] = {
      {"a room state", StateReply(12, kGuest),
       "mcode 200 version 12 seats 1/3 host 1 waiting 1 radio_waiting 0"},
      {"empty seats", StateReply(3, ""), "mcode 200 version 3 seats 0/3 host 1 waiting 1 radio_waiting 0"},
      {"no data", R"({"mcode":"200"})", "mcode 200 version 0 seats 0/0 host 0 waiting 0 radio_waiting 0"},
      {"a refusal", R"({"mcode":"8001","msg":"房间不存在"})", "mcode 8001 msg 房间不存在"},
      {"not JSON", "<html>502</html>", "not JSON, 16 bytes"},
      {"cut off", StateReply(1, kGuest).substr(0, 60), "not JSON, 60 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string summary = SummarizeRoomStateReply(c.reply);
    EXPECT_EQ(summary, c.summary);
    EXPECT_EQ(summary.find("8888"), std::string::npos);
  }
}

TEST(RoomStateLogTest, ALineOnlyWhenTheReplyChanged) {
  RoomStateLog log;
  const std::string first = StateReply(12, kGuest);
  EXPECT_TRUE(log.LineFor(true, 200, first));
  EXPECT_FALSE(log.LineFor(true, 200, first)) << "the same state 8 s later";
  EXPECT_FALSE(log.LineFor(true, 200, first));
  // The same version with another user on a seat is a change.
  EXPECT_TRUE(log.LineFor(true, 200, StateReply(12, "")));
  EXPECT_TRUE(log.LineFor(false, 503, ""));
  EXPECT_FALSE(log.LineFor(false, 503, ""));
  EXPECT_TRUE(log.LineFor(false, 0, ""));
  EXPECT_TRUE(log.LineFor(true, 200, StateReply(12, "")));
}

}  // namespace
