// The room window of the real program in the plain room (音乐分享会, template 3) beside the
// room_peer clients A (its owner, who manages the seats) and B, and a room of each template.
#include "e2e/room/room_window_e2e_support.h"

namespace room_window_e2e_test {

using namespace room_window_e2e;

TEST_F(RoomWindowE2eTest, AQueuedMemberShowsInTheWaitListThenOnTheSeatTheOwnerGivesHim) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  EXPECT_FALSE(Waits(b_.token));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=0"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Waits(b_.token); })) << "B's row in the wait list";

  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "03 seatType=0 relationIndex=1 relationToken=" + b_.token));
  EXPECT_TRUE(SeatName(1, b_.nickname));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Waits(b_.token); })) << "B's row still in the wait list";
  EXPECT_TRUE(SeatName(2, "")) << "only the seat given";

  // Off the seat again: the seat widget is empty.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "09 seatIndex=1"));
  EXPECT_TRUE(SeatName(1, ""));
}

TEST_F(RoomWindowE2eTest, ChatReachesTheWindowsListsAndTheWindowsTextReachesThePeers) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  b_.peer.Send("text 大家好 from B");
  EXPECT_TRUE(RowText("msg_list_all", "大家好 from B"));
  EXPECT_TRUE(RowText("msg_list_chat", "大家好 from B"));

  // Typed into the input and sent with Return: the peers receive it from the program's user,
  // and the program's own lists show it once the service hands it back.
  ASSERT_TRUE(driver().Type({kRoom, "input_edit"}, "你好 from the window"));
  ASSERT_TRUE(driver().PressKeys({kRoom, "input_edit"}, {"Return"}));
  for (Peer* p : {&a_, &b_}) {
    const Json::Value msg = p->peer.WaitFor("msg", [](const Json::Value& m) { return m["type"].asInt() == 0 &&
                                                                                m["attach"].asString() == "你好 from the window"; });
    ASSERT_FALSE(msg.isNull()) << p->peer.Transcript();
    EXPECT_EQ(msg["from"].asString(), program_token_);
  }
  EXPECT_TRUE(RowText("msg_list_chat", "你好 from the window"));
  EXPECT_TRUE(driver().WaitForText({kRoom, "input_edit"}, "")) << "the input is emptied";
}

TEST_F(RoomWindowE2eTest, LinesPastedIntoTheInputReachThePeersSplitByCrLf) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  // Another program's lines, broken either way: each break goes out as "\r\n".
  ASSERT_TRUE(driver().SetClipboardText("第一行\r\nsecond\nthird"));
  ASSERT_TRUE(driver().PressKeys({kRoom, "input_edit"}, {"Ctrl+V"}));
  ASSERT_TRUE(driver().PressKeys({kRoom, "input_edit"}, {"Return"}));
  const std::string sent = "第一行\r\nsecond\r\nthird";
  for (Peer* p : {&a_, &b_}) {
    const Json::Value msg = p->peer.WaitFor("msg", [](const Json::Value& m) { return m["type"].asInt() == 0; });
    ASSERT_FALSE(msg.isNull()) << p->peer.Transcript();
    EXPECT_EQ(msg["attach"].asString(), sent);
    EXPECT_EQ(msg["from"].asString(), program_token_);
  }
  EXPECT_TRUE(driver().WaitForText({kRoom, "input_edit"}, "")) << "the input is emptied";
}

TEST_F(RoomWindowE2eTest, LeavingThroughTheQuitBoxTakesTheUserOutOfTheRoom) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow(kQuitBox));
  ASSERT_TRUE(driver().Click({kQuitBox, "leave"}));
  ASSERT_TRUE(driver().Click({kQuitBox, "btn_yes"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom));
  for (Peer* p : {&a_, &b_}) {
    EXPECT_FALSE(p->peer.WaitFor("member_out", [&](const Json::Value& e) {
      return e["operator"].asString() == program_token_;
    }).isNull()) << p->peer.Transcript();
  }
  EXPECT_TRUE(driver().WaitForVisible({lobby_e2e::kLobby, "currentroom_box"}, false));
  EXPECT_TRUE(driver().Window(lobby_e2e::kLobby).has_value()) << "the program stays, in its lobby";
}

// A room of each template the client opens: the first wait-list tab's title and which of the
// template's controls show differ; the loading cover is gone once the room's state came.
struct TemplateCase {
  int hot_row;  // -1: 音乐分享会 in the 交友 tab
  const char* title;
  const char* first_tab;  // the first wait list's title, its count behind it
  bool second_row;        // "hb_second_seat"
  bool guard_rank;        // "btn_guard_rank"
};

class RoomTemplateE2eTest : public RoomLobbyE2eTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(RoomTemplateE2eTest, TheRoomShowsItsTemplatesSeatsAndListsOnceItsStateCame) {
  const TemplateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(c.hot_row, c.title));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false));
  EXPECT_TRUE(driver().WaitForControl(
      {kRoom, "opt_wait_1"}, [&](const ControlInfo& tab) { return tab.text.starts_with(c.first_tab); },
      std::string("the first tab ") + c.first_tab));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "hb_second_seat"}, c.second_row));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_guard_rank"}, c.guard_rank));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, RoomTemplateE2eTest,
    ::testing::Values(TemplateCase{4, "王者开黑派单", "老板列表", true, false},
                      TemplateCase{2, "心动相亲角", "男神列表", true, false},
                      TemplateCase{-1, "音乐分享会", "用户列表", true, false},
                      TemplateCase{0, "晚安电台", "黄金守护", false, true}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return "Template" + std::to_string(info.index + 1); });

}  // namespace room_window_e2e_test
