// The room session and the room window end to end: clients (room_peer processes) enter, leave,
// fail, are kicked and lose their link in the rooms of a real talvo-service.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/room/room_peer_client.h"
#include "e2e/service_fixture.h"

namespace {

using room_test::RoomPeer;
using talvo_test::ServiceFixture;
using namespace std::chrono_literals;

// Demo data (service/README.md).
constexpr char kOwner1[] = "13800000001";     // 小鹿主持: owns 100001, admin of 100004
constexpr char kAdmin3[] = "13800000003";     // 阿澈: admin of 100001, blacklisted in 100002
constexpr char kMember6[] = "13800000006";    // owns 100002
constexpr char kMember9[] = "13800000009";    // owns 100005
constexpr char kPlainRoom[] = "100007";       // 音乐分享会, Zego
constexpr char kPlainRoomTitle[] = "音乐分享会";
constexpr char kPlainChatRoom[] = "5000000007";
constexpr char kDispatchRoom[] = "100001";    // 小鹿的派单厅, Zego
constexpr char kBlindDateRoom[] = "100002";   // Agora; 13800000003 is on its blacklist
constexpr char kClosedRoom[] = "100006";

class RoomE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new ServiceFixture();
    ASSERT_TRUE(service_->Start()) << service_->error();
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { service_->ExportClientEnvironment(); }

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

  static ServiceFixture* service_;
};

ServiceFixture* RoomE2eTest::service_ = nullptr;

TEST_F(RoomE2eTest, AnEnteringMemberIsSeenByTheOthersAndLeavingTakesHimOutEverywhere) {
  RoomPeer a, b;
  std::string a_token, b_token;
  StartPeer(b, kMember9, &b_token);
  Enter(b, kPlainRoom);
  StartPeer(a, kMember6, &a_token);
  Enter(a, kPlainRoom);

  // B hears A come in, with A's nickname, and lists him.
  const Json::Value in = b.WaitFor("member_in", [&](const Json::Value& e) { return Field(e, "operator", a_token); });
  ASSERT_FALSE(in.isNull()) << b.Transcript();
  EXPECT_NE(in["ext"].asString().find("\"nickname\""), std::string::npos);
  const Json::Value b_state = b.WaitForState([&](const Json::Value& s) { return s["members"].size() == 2; });
  EXPECT_EQ(b_state["online_count"].asString(), "在线：2");
  // A's box shows the room; A's window shows the room and its entry.
  EXPECT_TRUE(Field(a.WaitFor("box_shown"), "title", kPlainRoomTitle)) << a.Transcript();
  const Json::Value a_state = a.WaitForState([](const Json::Value& s) { return s["members"].size() == 2; });
  EXPECT_EQ(a_state["title"].asString(), kPlainRoomTitle);
  EXPECT_EQ(a_state["room_id"].asString(), "ID：8007");
  EXPECT_EQ(a_state["enter_state"].asString(), "已进入房间");
  EXPECT_TRUE(a_state["in_room"].asBool());
  EXPECT_NE(RoomMembers(kPlainRoom).find(a_token), std::string::npos);

  a.Send("leave");
  EXPECT_FALSE(b.WaitFor("member_out", [&](const Json::Value& e) {
                  return e["id"].asInt() == 302 && Field(e, "operator", a_token);
                }).isNull()) << b.Transcript();
  EXPECT_FALSE(a.WaitFor("window_destroyed").isNull()) << a.Transcript();
  EXPECT_FALSE(a.WaitFor("box_hidden").isNull());
  EXPECT_TRUE(b.WaitForState([](const Json::Value& s) { return s["members"].size() == 1; })["members"].size() == 1);
  EXPECT_EQ(RoomMembers(kPlainRoom).find(a_token), std::string::npos);
}

}  // namespace
