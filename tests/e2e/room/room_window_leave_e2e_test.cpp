// Closing the program's room window through its quit box: minimised it stays in the room; a
// member leaving goes whether the service answers at once, late or not at all (killed); the
// owner's close ends the room for the members in it, whose windows go too.
#include <signal.h>

#include <chrono>
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_leave_e2e_test {

using namespace room_window_e2e;

constexpr char kLeaving[] = "正在离开房间…";
// The paths of a member's leave: the leave command, then the leave request.
constexpr char kCommandPath[] = "/room/api/v1/speak/command";
constexpr char kLeavePath[] = "/v1/ruzerazo/leave";
// The service's exit reason for a room its owner closed.
constexpr int kExitRoomClosed = 1;

class RoomWindowLeaveE2eTest : public RoomWindowE2eTest {
 protected:
  void TearDown() override {
    service_->Ctl({"delay-path", kCommandPath, "0"});
    service_->Ctl({"delay-path", kLeavePath, "0"});
    RoomWindowE2eTest::TearDown();
  }

  // The quit box of a close request, answered with the choice.
  void Quit(const std::string& choice) {
    ASSERT_TRUE(driver().CloseWindow(kRoom));
    ASSERT_TRUE(driver().WaitForWindow(kQuitBox));
    ASSERT_TRUE(driver().Click({kQuitBox, choice}));
    ASSERT_TRUE(driver().Click({kQuitBox, "btn_yes"}));
  }
  // The peer's window saw the program's user leave the room.
  void SawProgramLeave(Peer& p) {
    EXPECT_FALSE(p.peer.WaitFor("member_out", [&](const Json::Value& e) {
      return e["operator"].asString() == program_token_;
    }).isNull()) << p.peer.Transcript();
  }
};

TEST_F(RoomWindowLeaveE2eTest, MinimisingKeepsTheUserInTheRoomAndItsQuitBoxOffersNoClose) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow(kQuitBox));
  EXPECT_TRUE(driver().WaitForVisible({kQuitBox, "exit"}, false)) << "closing the room is the owner's";
  ASSERT_TRUE(driver().Click({kQuitBox, "minimize"}));
  ASSERT_TRUE(driver().Click({kQuitBox, "btn_yes"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kQuitBox));
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    const auto room = driver().Window(kRoom);
    return room && room->minimized;
  })) << "the room window is minimised";
  // Still in the room: what the others say reaches it.
  b_.peer.Send("text still here");
  EXPECT_TRUE(RowText("msg_list_chat", "still here"));
  EXPECT_EQ(driver().Control({kRoom, "enter_state"})->text, kEntered);
  EXPECT_FALSE(a_.peer.Saw("member_out", [&](const Json::Value& e) { return e["operator"].asString() == program_token_; }));
}

// The service answers the leave command and the leave request 3 s late: the window says it is
// leaving meanwhile and goes once they were answered.
TEST_F(RoomWindowLeaveE2eTest, ALeaveTheServiceAnswersLateClosesTheWindowOnceAnswered) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_EQ(service_->Ctl({"delay-path", kCommandPath, "3000"}), 0);
  ASSERT_EQ(service_->Ctl({"delay-path", kLeavePath, "3000"}), 0);
  const int leaves = Requests(kLeavePath);
  ASSERT_NO_FATAL_FAILURE(Quit("leave"));
  EXPECT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kLeaving));
  EXPECT_TRUE(RequestsReach(kLeavePath, leaves + 1)) << "the leave request follows the late command";
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom, 20s));
  for (Peer* p : {&a_, &b_}) SawProgramLeave(*p);
  EXPECT_TRUE(driver().Window(lobby_e2e::kLobby).has_value()) << "the program stays, in its lobby";
}

// The owner's quit box offers the close ("exit"): the room ends for everybody in it.
class RoomWindowOwnerCloseE2eTest : public RoomWindowLeaveE2eTest {};

TEST_F(RoomWindowOwnerCloseE2eTest, TheOwnersCloseEndsTheRoomAndTheMembersWindowsGo) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));

  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow(kQuitBox));
  EXPECT_TRUE(driver().WaitForVisible({kQuitBox, "exit"}, true)) << "the owner may close the room";
  ASSERT_TRUE(driver().Click({kQuitBox, "exit"}));
  ASSERT_TRUE(driver().Click({kQuitBox, "btn_yes"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom, 20s));
  for (Peer* p : {&a_, &b_}) {
    const Json::Value exit = p->peer.WaitFor("exit", 20s);
    ASSERT_FALSE(exit.isNull()) << p->peer.Transcript();
    EXPECT_EQ(exit["reason"].asInt(), kExitRoomClosed) << exit;
    EXPECT_FALSE(p->peer.WaitFor("window_destroyed", 20s).isNull()) << p->peer.Transcript();
  }
  // The room is closed: entering it again is refused.
  RoomPeer late;
  ASSERT_TRUE(late.Start());
  ASSERT_FALSE(late.Login(kMusicOwner).isNull()) << late.Transcript();
  late.Send(std::string("join ") + kOwnRoomId);
  const Json::Value reply = late.WaitFor("enter_reply", 20s);
  ASSERT_FALSE(reply.isNull()) << late.Transcript();
  EXPECT_FALSE(reply["ok"].asBool()) << reply;
}

// With the service killed, nothing answers the leave: the window goes all the same.
class RoomWindowServiceDownE2eTest : public RoomWindowLeaveE2eTest {
 protected:
  void TearDown() override {}
};

TEST_F(RoomWindowServiceDownE2eTest, ALeaveWithTheServiceGoneClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_EQ(::kill(service_->pid(), SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(Quit("leave"));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom, 20s));
  EXPECT_TRUE(driver().Window(lobby_e2e::kLobby).has_value()) << "the program stays, in its lobby";
}

}  // namespace room_window_leave_e2e_test
