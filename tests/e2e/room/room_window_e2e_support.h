// What the room window's end-to-end tests share: the real program driven as a user drives it
// (tests/e2e/driver), logged in as the demo user and entering a room from the lobby, in a room
// of a real talvo-service shared with room_peer clients (the room's owner A and the member B by
// default); what they do shows in its window, and what its user does reaches them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <json/writer.h>

#include "e2e/lobby/lobby_e2e_support.h"
#include "e2e/room/room_peer_client.h"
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
    ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 20s)) << talvo_.launcher().Output();
  }
};

class RoomWindowE2eTest : public RoomLobbyE2eTest {
 protected:
  // Room peers find the service through the environment.
  void SetUp() override { service_->ExportClientEnvironment(); }

  static void Join(Peer& p, const std::string& mobile, const std::string& room_id = kMusicRoomId) {
    ASSERT_TRUE(p.peer.Start());
    const Json::Value me = p.peer.Login(mobile);
    ASSERT_FALSE(me.isNull()) << p.peer.Transcript();
    p.token = me["token"].asString();
    p.nickname = me["nickname"].asString();
    p.peer.Send("join " + room_id);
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
    ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  }
  // The program's user came into the room `by` is in: his token, from the member-in notice.
  void LearnProgramToken(Peer& by) {
    const Json::Value in = by.peer.WaitFor("member_in", 20s, [&](const Json::Value& e) {
      return e["operator"].asString() != a_.token && e["operator"].asString() != b_.token;
    });
    ASSERT_FALSE(in.isNull()) << by.peer.Transcript();
    program_token_ = in["operator"].asString();
  }

  // Until the room's first state came and took the loading cover away: till then the cover lies
  // over everything below the header and takes the clicks meant for the buttons under it (the
  // entry is reported, and the buttons carry their texts, before that).
  ::testing::AssertionResult RoomLoaded() { return driver().WaitForVisible({kRoom, "box_loading"}, false, 20s); }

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

}  // namespace room_window_e2e
