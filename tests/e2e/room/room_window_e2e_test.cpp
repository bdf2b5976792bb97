// The room window of the real program, driven as a user drives it (tests/e2e/driver), in a
// room of a real talvo-service shared with room_peer clients: the room's owner A, who manages
// the seats, and the member B. The program logs in as the demo user and enters the plain room
// (音乐分享会, template 3) from the lobby; what A and B do shows in its window, and what its
// user does reaches them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <json/writer.h>

#include "e2e/lobby/lobby_e2e_support.h"
#include "e2e/room/room_peer_client.h"
#include "wait_until.h"

namespace room_window_e2e_test {

using room_test::RoomPeer;
using talvo_test::ControlInfo;
using talvo_test::ControlRef;
using namespace std::chrono_literals;

constexpr char kRoom[] = "RuzeRazoForm";
constexpr char kQuitBox[] = "QuitBox";
constexpr char kEntered[] = "已进入房间";
// Demo data (service/README.md): the plain room, its owner and a member of none of the rooms.
constexpr char kMusicRoomId[] = "100007";
constexpr char kMusicRoomTitle[] = "音乐分享会";
constexpr char kMusicOwner[] = "13800000011";
constexpr char kMember[] = "13800000013";

// 音乐分享会 in the 交友 tab (the hot tab's shown rows end before it).
constexpr int kFriendsMusicRow = 10;

struct Peer {
  RoomPeer peer;
  std::string token;
  std::string nickname;
};

class RoomLobbyE2eTest : public lobby_e2e::LobbyE2eTest {
 protected:
  // Logs the program in and double-clicks the room's row in the lobby: a hot-tab row, or with
  // -1 音乐分享会 in the 交友 tab (the hot tab's shown rows end before it), whose rows follow the
  // hot tab's in the tree; until the room window says it entered.
  void EnterFromLobby(int hot_row, const char* title) {
    LogInToLobby();
    ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size()));
    int row = hot_row;
    if (hot_row < 0) {
      ASSERT_TRUE(Click("交友"));
      ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size() + 3));
      row = kFriendsMusicRow;
    }
    const ControlRef room{lobby_e2e::kLobby, "room_title", row};
    ASSERT_TRUE(driver().WaitForText(room, title));
    ASSERT_TRUE(driver().DoubleClick(room));
    ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 20s));
  }
};

class RoomWindowE2eTest : public RoomLobbyE2eTest {
 protected:
  // Room peers find the service through the environment.
  void SetUp() override { service_->ExportClientEnvironment(); }

  static void Join(Peer& p, const std::string& mobile) {
    ASSERT_TRUE(p.peer.Start());
    const Json::Value me = p.peer.Login(mobile);
    ASSERT_FALSE(me.isNull()) << p.peer.Transcript();
    p.token = me["token"].asString();
    p.nickname = me["nickname"].asString();
    p.peer.Send(std::string("join ") + kMusicRoomId);
    const Json::Value enter = p.peer.WaitFor("enter", 30s);
    ASSERT_FALSE(enter.isNull()) << p.peer.Transcript();
    ASSERT_EQ(enter["code"].asInt(), 200) << p.peer.Transcript();
  }

  // A and B in the room, then the program enters it from the lobby; B hears it come
  // in and so learns its user's token.
  void EnterAll() {
    ASSERT_NO_FATAL_FAILURE(Join(a_, kMusicOwner));
    ASSERT_NO_FATAL_FAILURE(Join(b_, kMember));
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(-1, kMusicRoomTitle));
    const Json::Value in = b_.peer.WaitFor("member_in", 20s, [&](const Json::Value& e) {
      return e["operator"].asString() != a_.token && e["operator"].asString() != b_.token;
    });
    ASSERT_FALSE(in.isNull()) << b_.peer.Transcript();
    program_token_ = in["operator"].asString();
  }

  // Posts a speak command as the peer; it must be accepted.
  static void Accepted(Peer& by, const std::string& line) {
    by.peer.Send("cmd " + line);
    const Json::Value reply = by.peer.WaitFor("cmd_reply");
    ASSERT_FALSE(reply.isNull()) << by.peer.Transcript();
    ASSERT_TRUE(reply["ok"].asBool()) << line << ": " << reply;
  }

  // Until a control of the name below `within` in the room window satisfies `wanted`.
  ::testing::AssertionResult ShowsBelow(const std::string& within, const std::string& name,
                                        const std::function<bool(const ControlInfo&)>& wanted,
                                        const std::string& what) {
    std::string seen;
    const bool held = talvo_test::WaitUntil([&] {
      seen.clear();
      for (const ControlInfo& c : driver().Controls(ControlRef{kRoom, name, -1, within})) {
        seen += "[" + c.text + (c.visible ? "" : " hidden") + "] ";
        if (wanted(c)) return true;
      }
      return false;
    }, 10s);
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << name << " in " << within << " shows " << seen;
  }
  ::testing::AssertionResult RowText(const std::string& list, const std::string& text) {
    return ShowsBelow(list, "text", [&](const ControlInfo& c) { return c.text == text; },
                      "a row \"" + text + "\"");
  }
  // The seat widget's name label shows this text ("" for an empty seat).
  ::testing::AssertionResult SeatName(int seat, const std::string& name) {
    return ShowsBelow("seat_view_" + std::to_string(seat), "speaker_name",
                      [&](const ControlInfo& c) { return c.text == name; }, "seat " + std::to_string(seat));
  }
  // Whether the wait list holds a row of the member (its rows are named by token).
  bool Waits(const std::string& token) {
    return driver().Control(ControlRef{kRoom, token, -1, "wait_list"}).has_value();
  }

  Peer a_, b_;
  std::string program_token_;
};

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
