// The room session and the room window end to end: clients (room_peer processes) enter, leave,
// fail, are kicked and lose their link in the rooms of a real talvo-service.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/room/room_peer_client.h"
#include "e2e/room/room_service_suite.h"
#include "e2e/service_fixture.h"
#include "wait_until.h"

namespace {

using room_test::RoomPeer;
using namespace std::chrono_literals;

// Demo data (service/README.md).
constexpr char kOwner1[] = "13800000001";   // 小鹿主持: owns 100001, admin of 100004
constexpr char kAdmin3[] = "13800000003";   // 阿澈: admin of 100001, blacklisted in 100002
constexpr char kMember6[] = "13800000006";  // owns 100002
constexpr char kMember9[] = "13800000009";  // owns 100005
constexpr char kPlainRoom[] = "100007";     // 音乐分享会, Zego
constexpr char kPlainRoomTitle[] = "音乐分享会";
constexpr char kDispatchRoom[] = "100001";   // 小鹿的派单厅, Zego
constexpr char kBlindDateRoom[] = "100002";  // Agora; 13800000003 is on its blacklist
constexpr char kClosedRoom[] = "100006";

class RoomE2eTest : public room_test::RoomServiceSuite {
 protected:

  // A peer logged in as `mobile`; its token in *token.
  static void StartPeer(RoomPeer& peer, const std::string& mobile, std::string* token = nullptr) {
    ASSERT_TRUE(peer.Start());
    const Json::Value me = peer.Login(mobile);
    ASSERT_FALSE(me.isNull()) << peer.Transcript();
    if (token) *token = me["token"].asString();
  }
  // The peer joins and is in the IM chat room.
  static void Enter(RoomPeer& peer, const std::string& room) {
    peer.Send("join " + room);
    const Json::Value enter = peer.WaitFor("enter");
    ASSERT_FALSE(enter.isNull()) << peer.Transcript();
    ASSERT_EQ(enter["code"].asInt(), 200) << peer.Transcript();
  }
  static std::string RoomMembers(const std::string& room) {
    std::string out;
    service_->Ctl({"room-members", room}, &out);
    return out;
  }
  static bool Field(const Json::Value& event, const char* key, const std::string& value) {
    return event[key].asString() == value;
  }

};

TEST_F(RoomE2eTest, AnEnteringMemberIsSeenByTheOthersAndLeavingTakesHimOutEverywhere) {
  RoomPeer a, b;
  std::string a_token, b_token;
  StartPeer(b, kMember9, &b_token);
  Enter(b, kPlainRoom);
  ASSERT_TRUE(a.Start());
  const Json::Value a_login = a.Login(kMember6);
  ASSERT_FALSE(a_login.isNull()) << a.Transcript();
  a_token = a_login["token"].asString();
  Enter(a, kPlainRoom);

  // B hears A come in, with A's nickname, and lists him under it.
  const Json::Value in =
      b.WaitFor("member_in", [&](const Json::Value& e) { return Field(e, "operator", a_token); });
  ASSERT_FALSE(in.isNull()) << b.Transcript();
  EXPECT_EQ(in["operator_nick"].asString(), a_login["nickname"].asString());
  EXPECT_FALSE(a_login["nickname"].asString().empty());
  const Json::Value b_state = b.WaitForState([&](const Json::Value& s) { return s["members"].size() == 2; });
  EXPECT_EQ(b_state["online_count"].asString(), "在线：2");
  bool listed = false;
  for (const auto& m : b_state["members"]) listed |= m["nickname"] == a_login["nickname"];
  EXPECT_TRUE(listed) << b_state.toStyledString();
  // A's box shows the room; A's window, once the room state came, shows the room and its entry.
  EXPECT_TRUE(Field(a.WaitFor("box_shown"), "title", kPlainRoomTitle)) << a.Transcript();
  const Json::Value a_state =
      a.WaitForState([](const Json::Value& s) { return s["members"].size() == 2 && s["loaded"].asBool(); });
  EXPECT_EQ(a_state["title"].asString(), kPlainRoomTitle);
  EXPECT_EQ(a_state["room_id"].asString(), "ID：8007");
  EXPECT_EQ(a_state["enter_state"].asString(), "已进入房间");
  EXPECT_TRUE(a_state["in_room"].asBool());
  EXPECT_NE(RoomMembers(kPlainRoom).find(a_token), std::string::npos);

  a.Send("leave");
  EXPECT_FALSE(
      b.WaitFor("member_out",
                [&](const Json::Value& e) { return e["id"].asInt() == 302 && Field(e, "operator", a_token); })
          .isNull())
      << b.Transcript();
  EXPECT_FALSE(a.WaitFor("window_destroyed").isNull()) << a.Transcript();
  EXPECT_FALSE(a.WaitFor("box_hidden").isNull());
  EXPECT_TRUE(
      b.WaitForState([](const Json::Value& s) { return s["members"].size() == 1; })["members"].size() == 1);
  EXPECT_EQ(RoomMembers(kPlainRoom).find(a_token), std::string::npos);
}

// Every way the road can fail ends in a box with its text; answering it closes the window and
// the room is left.
struct FailureCase {
  const char* name;
  const char* mobile;
  const char* voice;  // how the voice login goes (room_peer's "voice")
  const char* join;   // what is joined
  const char* text;   // the box's text
};

class RoomFailureTest : public RoomE2eTest, public ::testing::WithParamInterface<FailureCase> {};

// The road to its failure: the silent voice login waits out its 10 s time-out after the window
// opened, and the window took 12 s to open in the sanitizer build on a loaded machine.
constexpr auto kRoadFailsWithin = 45s;

TEST_P(RoomFailureTest, ShowsItsTextAndTheAnsweredBoxClosesTheWindow) {
  const FailureCase& c = GetParam();
  RoomPeer peer;
  StartPeer(peer, c.mobile);
  peer.Send(std::string("voice ") + c.voice);
  peer.Send(std::string("join ") + c.join);
  const Json::Value error = peer.WaitFor("open_error", kRoadFailsWithin);
  ASSERT_FALSE(error.isNull()) << peer.Transcript();
  EXPECT_EQ(error["text"].asString(), c.text);
  const Json::Value box = peer.WaitFor("msgbox");
  EXPECT_EQ(box["text"].asString(), c.text) << peer.Transcript();
  EXPECT_EQ(peer.State()["enter_state"].asString(), "进入房间失败");
  peer.Send("answer no");
  EXPECT_FALSE(peer.WaitFor("window_destroyed").isNull()) << peer.Transcript();
  EXPECT_FALSE(peer.WaitFor("box_hidden").isNull());
  EXPECT_FALSE(peer.Saw("enter"));
}

INSTANTIATE_TEST_SUITE_P(
    Road, RoomFailureTest,
    ::testing::Values(FailureCase{"blacklisted", kAdmin3, "accept", "100002",
                                  "你已被加入该房间的黑名单，无法进入"},
                      FailureCase{"mixed_0", kMember9, "accept", "100007 0", "暂不支持该混流方案"},
                      FailureCase{"mixed_junk", kMember9, "accept", "100007 x9", "暂不支持该混流方案"},
                      FailureCase{"voice_refused", kMember9, "refuse", "100001", "语音服务器连接失败！"},
                      FailureCase{"voice_silent", kMember9, "silent", "100007", "语音服务器连接超时！"},
        // An enter reply without a chat-room id: no entry token for chat room 0.
        FailureCase{"no_chat_room_id", kMember9, "accept", "100007 - 0", "进入房间失败"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(RoomE2eTest, AClosedRoomIsRefusedBeforeAnyWindow) {
  RoomPeer peer;
  StartPeer(peer, kMember9);
  peer.Send(std::string("join ") + kClosedRoom);
  const Json::Value reply = peer.WaitFor("enter_reply");
  ASSERT_FALSE(reply.isNull()) << peer.Transcript();
  EXPECT_FALSE(reply["ok"].asBool());
  EXPECT_FALSE(peer.State()["window"].asBool());
}

TEST_F(RoomE2eTest, ARoomClosedWhileTheVoiceJoinsIsNoMoreAtTheToken) {
  RoomPeer owner, peer;
  StartPeer(peer, kMember9);
  peer.Send("voice held");
  peer.Send(std::string("join ") + kPlainRoom);
  // The road opens the room right after it asked the engine to join.
  ASSERT_FALSE(peer.WaitFor("opened").isNull()) << peer.Transcript();
  ASSERT_EQ(service_->Ctl({"room-close", kPlainRoom}), 0);
  peer.Send("voice_release ok");
  EXPECT_EQ(peer.WaitFor("open_error")["text"].asString(), "房间不存在") << peer.Transcript();
  // The owner opens his room again for the other tests (the create road reopens it).
  StartPeer(owner, "13800000011");
  owner.Send("create 音乐分享会 3");
  const Json::Value enter = owner.WaitFor("enter", 60s);
  EXPECT_EQ(enter["code"].asInt(), 200) << owner.Transcript();
}

TEST_F(RoomE2eTest, WithoutAnImLinkTheTokenIsNotHadAndTheEnterFails) {
  RoomPeer peer;
  ASSERT_TRUE(peer.Start());
  peer.Send(std::string("login_http ") + kMember9);
  ASSERT_FALSE(peer.WaitFor("logged_in", 20s).isNull()) << peer.Transcript();
  peer.Send(std::string("join ") + kPlainRoom);
  EXPECT_EQ(peer.WaitFor("open_error")["text"].asString(), "进入房间失败") << peer.Transcript();
}

TEST_F(RoomE2eTest, AServiceThatStopsWhileTheVoiceJoinsGivesNoToken) {
  talvo_test::ServiceFixture own_service;
  ASSERT_TRUE(own_service.Start()) << own_service.error();
  own_service.ExportClientEnvironment();
  RoomPeer peer;
  StartPeer(peer, kMember9);
  peer.Send("voice held");
  peer.Send(std::string("join ") + kPlainRoom);
  ASSERT_FALSE(peer.WaitFor("opened").isNull()) << peer.Transcript();
  EXPECT_EQ(own_service.Stop(), 0);
  peer.Send("voice_release ok");
  EXPECT_EQ(peer.WaitFor("open_error")["text"].asString(), "进入房间失败") << peer.Transcript();
  EXPECT_FALSE(peer.WaitFor("msgbox").isNull());
}

TEST_F(RoomE2eTest, TheOwnersCreateRoadReopensHisRoomAndShowsItInTheBox) {
  RoomPeer owner;
  StartPeer(owner, kOwner1);
  owner.Send("create 小鹿的派单厅 1");
  const Json::Value enter = owner.WaitFor("enter", 60s);
  ASSERT_EQ(enter["code"].asInt(), 200) << owner.Transcript();
  EXPECT_TRUE(Field(owner.WaitFor("box_shown"), "title", "小鹿的派单厅"));
  const Json::Value state =
      owner.WaitForState([](const Json::Value& s) { return s["room_id"].asString() == "ID：8001"; });
  EXPECT_EQ(state["room_id"].asString(), "ID：8001") << owner.Transcript();
  owner.Send("leave");
  EXPECT_FALSE(owner.WaitFor("window_destroyed").isNull());
}

TEST_F(RoomE2eTest, AnAdminKicksAMemberWhoSeesWhyAndGoesTheOthersHear313) {
  RoomPeer admin, member, other;
  std::string member_token;
  StartPeer(admin, kAdmin3);
  Enter(admin, kDispatchRoom);
  StartPeer(other, kMember9);
  Enter(other, kDispatchRoom);
  StartPeer(member, kMember6, &member_token);
  Enter(member, kDispatchRoom);
  ASSERT_FALSE(
      admin.WaitFor("member_in", [&](const Json::Value& e) { return Field(e, "operator", member_token); })
          .isNull());

  admin.Send("kick " + member_token);
  const Json::Value exit = member.WaitFor("exit");
  ASSERT_FALSE(exit.isNull()) << member.Transcript();
  EXPECT_EQ(exit["reason"].asInt(), 2);
  EXPECT_EQ(exit["text"].asString(), "您已被主持人请出房间");
  EXPECT_FALSE(
      member.WaitFor("toast", [](const Json::Value& e) { return Field(e, "text", "您已被主持人请出房间"); })
          .isNull());
  EXPECT_FALSE(member.WaitFor("window_destroyed").isNull()) << member.Transcript();
  const Json::Value out =
      admin.WaitFor("member_out", [](const Json::Value& e) { return e["id"].asInt() == 313; });
  ASSERT_FALSE(out.isNull()) << admin.Transcript();
  EXPECT_EQ(out["target"].asString(), member_token);
  EXPECT_TRUE(
      admin.WaitForState([](const Json::Value& s) { return s["members"].size() == 2; })["members"].size() ==
      2);
  // Every other member hears it too.
  const Json::Value seen =
      other.WaitFor("member_out", [](const Json::Value& e) { return e["id"].asInt() == 313; });
  EXPECT_EQ(seen["target"].asString(), member_token) << other.Transcript();
}

TEST_F(RoomE2eTest, TheOwnerClosingHisRoomSendsEveryMemberOut) {
  RoomPeer owner, member;
  StartPeer(owner, kOwner1);
  owner.Send("create 小鹿的派单厅 1");
  ASSERT_EQ(owner.WaitFor("enter", 60s)["code"].asInt(), 200) << owner.Transcript();
  StartPeer(member, kMember9);
  Enter(member, kDispatchRoom);

  owner.Send("close_owner");
  EXPECT_FALSE(owner.WaitFor("window_destroyed").isNull()) << owner.Transcript();
  const Json::Value exit = member.WaitFor("exit");
  EXPECT_EQ(exit["text"].asString(), "房间已关闭") << member.Transcript();
  EXPECT_FALSE(member.WaitFor("window_destroyed").isNull()) << member.Transcript();
  // Open again for the others.
  RoomPeer again;
  StartPeer(again, kOwner1);
  again.Send("create 小鹿的派单厅 1");
  EXPECT_EQ(again.WaitFor("enter", 60s)["code"].asInt(), 200) << again.Transcript();
}

TEST_F(RoomE2eTest, ALostLinkIsToldAndTheRoomEnteredAgain) {
  RoomPeer peer;
  std::string token;
  StartPeer(peer, kMember9, &token);
  Enter(peer, kPlainRoom);
  ASSERT_EQ(service_->Ctl({"cut", kMember9}), 0);
  const Json::Value lost = peer.WaitFor("link_error");
  ASSERT_FALSE(lost.isNull()) << peer.Transcript();
  EXPECT_EQ(lost["text"].asString(), "本地网络差， 已掉线 . . .");
  EXPECT_FALSE(
      peer.WaitFor("toast",
                   [](const Json::Value& e) { return Field(e, "text", "本地网络差， 已掉线 . . ."); })
          .isNull());
  // The SDK logs in again and enters the room again: the service lists him once more.
  EXPECT_TRUE(
      talvo_test::WaitUntil([&] { return RoomMembers(kPlainRoom).find(token) != std::string::npos; }, 20s))
      << RoomMembers(kPlainRoom);
  // The service lists him before his window has the answer.
  const Json::Value state =
      peer.WaitForState([](const Json::Value& s) { return s["enter_state"].asString() == "已进入房间"; });
  EXPECT_TRUE(state["window"].asBool());
  EXPECT_EQ(state["enter_state"].asString(), "已进入房间");
}

TEST_F(RoomE2eTest, ThreeLostLinksWithinAMinuteCloseTheWindowAndItsBox) {
  RoomPeer peer;
  StartPeer(peer, kMember9);
  Enter(peer, kPlainRoom);
  // The chat room tells the member of his own entry, and again after each link back.
  ASSERT_FALSE(peer.WaitFor("member_in").isNull()) << peer.Transcript();
  for (int cut = 0; cut < 3; ++cut) {
    ASSERT_EQ(service_->Ctl({"cut", kMember9}), 0);
    ASSERT_FALSE(peer.WaitFor("link_error", 20s).isNull()) << peer.Transcript();
    // The next cut comes once the link is back and the member in the room again.
    if (cut < 2) ASSERT_FALSE(peer.WaitFor("member_in", 20s).isNull()) << peer.Transcript();
  }
  const Json::Value box = peer.WaitFor("msgbox", 75s);
  EXPECT_EQ(box["text"].asString(), "本地网络差， 已掉线 . . .") << peer.Transcript();
  EXPECT_FALSE(peer.WaitFor("window_destroyed").isNull());
  EXPECT_FALSE(peer.WaitFor("box_hidden").isNull());
}

}  // namespace
