// The program's room window while the service restarts under it (same port, same data folder):
// the service keeps seats, wait lists and versions in memory, so after the restart the room is
// empty again and counts its versions from 0; the window, which saw higher versions before, still
// takes the restarted service's room state within one refresh.
#include <chrono>
#include <cstdint>
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_restart_e2e_test {

using namespace room_window_e2e;

constexpr int kSeat = 1;
constexpr char kRequest[] = "上麦";
constexpr char kSeated[] = "下麦";
constexpr char kProgramNickname[] = "小鹿主持";
// The room state's path for 音乐分享会 (named by its chat room).
constexpr char kMusicRoomInfoPath[] = "/room/api/v1/info/5000000007";
// The window asks for the room state every 8 s; one refresh and its answer, on a loaded machine.
constexpr auto kOneRefresh = 14s;

class RoomWindowRestartE2eTest : public RoomWindowE2eTest {
 protected:
  // A service that comes back on the port the program was given.
  static void SetUpTestSuite() { StartRestartableService(); }
};

TEST_F(RoomWindowRestartE2eTest, AfterARestartTheWindowTakesTheEmptiedRoomWithinOneRefresh) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());

  // The program's user is seated on seat 1 by the host, who mutes and unmutes the seat, and B
  // queues: the room's version climbs well above what a restarted service reaches at first.
  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Waits(program_token_); }));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "03 seatType=0 relationIndex=1 relationToken=" + program_token_));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "05 relationIndex=1"));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "06 relationIndex=1"));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=0"));
  ASSERT_TRUE(SeatName(kSeat, kProgramNickname));
  ASSERT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Waits(b_.token); }));
  a_.peer.Stop();
  b_.peer.Stop();

  ASSERT_EQ(service_->Stop(), 0);
  ASSERT_TRUE(service_->Start()) << service_->error();
  // The window's fetches fail until B, back in the room, has queued again: its first state after
  // the restart then carries a version above 0 and below those the window saw.
  ASSERT_EQ(service_->Ctl({"fail-path", kMusicRoomInfoPath, "1000"}), 0);
  Peer b_again;
  ASSERT_NO_FATAL_FAILURE(Join(b_again, kMember));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_again, "01 seatType=0"));
  ASSERT_EQ(service_->Ctl({"fail-path", kMusicRoomInfoPath, "0"}), 0);

  // The service holds no seat for him: within one refresh his seat is empty and his button asks
  // for a seat again, and B waits.
  EXPECT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kRequest, kOneRefresh)) << talvo_.launcher().Output();
  EXPECT_TRUE(SeatName(kSeat, ""));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Waits(b_again.token); }, 5s)) << "B's row in the wait list";
}

}  // namespace room_window_restart_e2e_test
