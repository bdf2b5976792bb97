// What the room window's end-to-end tests share: the real program driven as a user drives it
// (tests/e2e/driver), logged in as the demo user and entering a room from the lobby, in a room
// of a real talvo-service shared with room_peer clients (the room's owner A and the member B by
// default); what they do shows in its window, and what its user does reaches them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/writer.h>

#include "e2e/lobby/lobby_e2e_support.h"
#include "e2e/room/room_peer_client.h"
#include "refusing_port.h"
#include "side_by_side.h"
#include "wait_until.h"

namespace room_window_e2e {

using room_test::RoomPeer;
using talvo_test::ControlInfo;
using talvo_test::ControlRef;
using namespace std::chrono_literals;

inline constexpr char kRoom[] = "RuzeRazoForm";
inline constexpr char kQuitBox[] = "QuitBox";
inline constexpr char kEntered[] = "已进入房间";
// Demo data (service/README.md): the plain room, its owner and a member of none of the rooms.
inline constexpr char kMusicRoomId[] = "100007";
inline constexpr char kMusicRoomTitle[] = "音乐分享会";
inline constexpr char kMusicOwner[] = "13800000011";
inline constexpr char kMember[] = "13800000013";
// The demo user's own room (he owns and hosts it), a hot-tab row; its admin.
inline constexpr char kOwnRoomId[] = "100001";
inline constexpr char kOwnRoomTitle[] = "小鹿的派单厅";
inline constexpr int kOwnRoomHotRow = 1;
inline constexpr char kOwnRoomAdmin[] = "13800000003";

// 音乐分享会 in the 交友 tab (the hot tab's shown rows end before it).
inline constexpr int kFriendsMusicRow = 10;

struct Peer {
  RoomPeer peer;
  std::string token;
  std::string nickname;
};

class RoomLobbyE2eTest : public lobby_e2e::LobbyE2eTest {
 protected:
  // Logs the program in and double-clicks the room's row in the lobby: a hot-tab row, or with
  // -1 音乐分享会 in the 交友 tab (the hot tab's shown rows end before it), whose rows follow the
  // hot tab's in the tree; until the room window says it entered. `meanwhile` (peers joining the
  // room, say) runs beside the program's start and login, and has ended before the double-click.
  void EnterFromLobby(int hot_row, const char* title, const std::function<void()>& meanwhile = nullptr) {
    talvo_test::SideBySide({meanwhile, [this] { LogInToLobby(); }});
    ASSERT_FALSE(HasFatalFailure()) << "before the room was entered";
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
    // Entering is voice login, chat room and first pages: some 20 s under the sanitizers on a
    // loaded machine.
    ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  }
};

class RoomWindowE2eTest : public RoomLobbyE2eTest {
 protected:
  // Room peers find the service through the environment.
  void SetUp() override { service_->ExportClientEnvironment(); }

  // For a suite's SetUpTestSuite whose tests stop the service and start it again: a port of its
  // own, where the program and the peers find it again after each start.
  static void StartRestartableService() {
    std::uint16_t port = 0;
    {
      const talvo_test::RefusingPort probe;
      port = static_cast<std::uint16_t>(probe.port());
    }
    service_ = new talvo_test::ServiceFixture({}, port);
    ASSERT_TRUE(service_->Start()) << service_->error();
  }

  static void Join(Peer& p, const std::string& mobile, const std::string& room_id = kMusicRoomId) {
    ASSERT_NO_FATAL_FAILURE(LogIn(p, mobile));
    ASSERT_NO_FATAL_FAILURE(JoinRoom(p, room_id));
  }
  static void LogIn(Peer& p, const std::string& mobile) {
    ASSERT_TRUE(p.peer.Start());
    const Json::Value me = p.peer.Login(mobile);
    ASSERT_FALSE(me.isNull()) << p.peer.Transcript();
    p.token = me["token"].asString();
    p.nickname = me["nickname"].asString();
  }
  static void JoinRoom(Peer& p, const std::string& room_id) {
    p.peer.Send("join " + room_id);
    const Json::Value enter = p.peer.WaitFor("enter", 30s);
    ASSERT_FALSE(enter.isNull()) << p.peer.Transcript();
    ASSERT_EQ(enter["code"].asInt(), 200) << p.peer.Transcript();
  }
  struct Joining {
    Peer& p;
    std::string mobile;
    std::string room_id = kMusicRoomId;
  };
  // As Join one after the other: the peers start and log in side by side, then enter their rooms
  // in the order given.
  static void JoinAll(const std::vector<Joining>& peers) {
    std::vector<std::function<void()>> logins;
    for (const Joining& j : peers) logins.push_back([&j] { LogIn(j.p, j.mobile); });
    talvo_test::SideBySide(logins);
    ASSERT_FALSE(HasFatalFailure()) << "a peer's login";
    for (const Joining& j : peers) ASSERT_NO_FATAL_FAILURE(JoinRoom(j.p, j.room_id));
  }

  // A and B in the room (joining while the program starts), then the program enters it from the
  // lobby; B hears it come in and so learns its user's token.
  void EnterAll() {
    ASSERT_NO_FATAL_FAILURE(
        EnterFromLobby(-1, kMusicRoomTitle, [this] { JoinAll({{a_, kMusicOwner}, {b_, kMember}}); }));
    ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  }
  // The program's user came into the room `by` is in: his token, from the member-in notice
  // (neither peer's, nor one of the operator's fake members, "fake-...").
  void LearnProgramToken(Peer& by) {
    const Json::Value in = by.peer.WaitFor("member_in", 20s, [&](const Json::Value& e) {
      const std::string op = e["operator"].asString();
      return op != a_.token && op != b_.token && op.rfind("fake-", 0) != 0;
    });
    ASSERT_FALSE(in.isNull()) << by.peer.Transcript();
    program_token_ = in["operator"].asString();
  }

  // Until the room's first state came and took the loading cover away: till then the cover lies
  // over everything below the header and takes the clicks meant for the buttons under it (the
  // entry is reported, and the buttons carry their texts, before that).
  ::testing::AssertionResult RoomLoaded() { return driver().WaitForVisible({kRoom, "box_loading"}, false, 20s); }

  // Guest seat `index` (from 0) of a room_peer's state; its "seats" start with the host seat.
  static const Json::Value& Guest(const Json::Value& state, int index) { return state["seats"][index + 1]; }
  // The guest seat index the token holds in a room_peer's state, -1 for none.
  static int GuestSeatOf(const Json::Value& state, const std::string& token) {
    const Json::Value& seats = state["seats"];
    for (Json::ArrayIndex i = 1; i < seats.size(); ++i) {
      if (seats[i]["token"].asString() == token) return static_cast<int>(i) - 1;
    }
    return -1;
  }

  // Whether a room_peer's state lists the token on one of its wait lists.
  static bool WaitsIn(const Json::Value& state, const std::string& token) {
    for (const Json::Value& list : state["wait_lists"]) {
      for (const Json::Value& waiting : list["tokens"]) {
        if (waiting.asString() == token) return true;
      }
    }
    return false;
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
  bool Waits(const std::string& token) { return Listed("wait_list", token); }
  bool Listed(const std::string& list, const std::string& token) {
    return driver().Control(ControlRef{kRoom, token, -1, list}).has_value();
  }
  // Clicks the shown control of that name below the control named `within`.
  ::testing::AssertionResult ClickShown(const std::string& name, const std::string& within) {
    // Shown, and laid out: the same place twice in a row (a button just shown takes its place
    // at the next layout pass; a click before that lands on its neighbour).
    int shown = -1;
    std::optional<talvo_test::Rect> last;
    const bool found = talvo_test::WaitUntil([&] {
      const auto controls = driver().Controls(ControlRef{kRoom, name, -1, within});
      for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i].visible || controls[i].rect.width < 2) continue;
        const talvo_test::Rect r = controls[i].rect;
        const bool settled = last && shown == static_cast<int>(i) && last->x == r.x && last->y == r.y &&
                             last->width == r.width;
        shown = static_cast<int>(i);
        last = r;
        return settled;
      }
      return false;
    }, 10s);
    if (!found) return ::testing::AssertionFailure() << "no shown " << name << " below " << within;
    return driver().Click(ControlRef{kRoom, name, shown, within});
  }

  Peer a_, b_;
  std::string program_token_;
};

}  // namespace room_window_e2e
