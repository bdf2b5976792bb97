// The program's user acting on members from his room window, beside the room_peer clients A (an
// admin of the room) and B: in his own room he takes the host seat, accepts B from the wait list
// with the row's button (B lands on the boss seat in every window), and kicks him from his row
// of the online list (B is put out of the room and his row leaves the list); from B's card he
// blacklists him with a reason (B is put out and may not come back) and lets him in again from
// the room menu's blacklist.
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_members_e2e_test {

using namespace room_window_e2e;

constexpr int kBossSeat = 0;

class RoomWindowMembersE2eTest : public RoomWindowE2eTest {};

TEST_F(RoomWindowMembersE2eTest, TheHostAcceptsAWaitingMemberWithHisRowAndTheOwnerKicksHimFromTheOnlineList) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  a_.peer.WaitForState([&](const Json::Value& s) { return s["seats"][0]["token"].asString() == program_token_; });

  // B asks for the boss seat: his wait row offers the host to accept or refuse him.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=4"));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("wait_list", b_.token); })) << "B's wait row";
  // His only row in the wait list (his online row has one too).
  ASSERT_TRUE(ClickShown("shangmai", "wait_list"));
  for (Peer* p : {&a_, &b_}) {
    const Json::Value seated = p->peer.WaitForState(
        [&](const Json::Value& s) { return Guest(s, kBossSeat)["token"].asString() == b_.token; });
    EXPECT_EQ(Guest(seated, kBossSeat)["token"].asString(), b_.token) << p->nickname << "\n" << seated;
  }
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed("wait_list", b_.token); })) << "B's wait row stayed";
  EXPECT_TRUE(SeatName(kBossSeat, b_.nickname));

  // The online list: B's row carries the owner's kick; the owner's own row none.
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", b_.token); })) << "B's online row";
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "kick_out", -1, program_token_}, false));
  ASSERT_TRUE(ClickShown("kick_out", b_.token));
  const Json::Value exit = b_.peer.WaitFor("exit", 20s);
  EXPECT_FALSE(exit.isNull()) << b_.peer.Transcript();
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed("online_list", b_.token); })) << "B's online row stayed";
  EXPECT_TRUE(SeatName(kBossSeat, ""));
  const Json::Value freed = a_.peer.WaitForState(
      [&](const Json::Value& s) { return Guest(s, kBossSeat)["token"].asString().empty(); });
  EXPECT_EQ(Guest(freed, kBossSeat)["token"].asString(), "") << freed;
}

TEST_F(RoomWindowMembersE2eTest, TheOwnerBlacklistsAMemberFromHisCardAndLetsHimInAgainFromTheBlacklist) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());

  // B's card from his online row, its 拉黑, a reason, confirmed.
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", b_.token); })) << "B's online row";
  ASSERT_TRUE(ClickShown("iv_avatar", b_.token));
  ASSERT_TRUE(driver().WaitForWindow("UserProfileForm", 15s));
  ASSERT_TRUE(driver().WaitForVisible({"UserProfileForm", "black"}, true, 15s));
  ASSERT_TRUE(driver().Click({"UserProfileForm", "black"}));
  ASSERT_TRUE(driver().WaitForWindow("InBlackDetailForm", 15s));
  ASSERT_TRUE(driver().WaitForVisible({"InBlackDetailForm", "reason_item"}, true, 15s)) << "the reasons";
  EXPECT_TRUE(driver().WaitForEnabled({"InBlackDetailForm", "btn_confirm"}, false)) << "confirm before a reason";
  ASSERT_TRUE(driver().Click({"InBlackDetailForm", "reason_item"}));
  ASSERT_TRUE(driver().WaitForClickable({"InBlackDetailForm", "btn_confirm"}));
  ASSERT_TRUE(driver().Click({"InBlackDetailForm", "btn_confirm"}));
  EXPECT_TRUE(driver().WaitForWindowGone("InBlackDetailForm"));
  EXPECT_FALSE(b_.peer.WaitFor("exit", 20s).isNull()) << b_.peer.Transcript();
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed("online_list", b_.token); })) << "B's online row stayed";

  // He may not come back while listed.
  {
    RoomPeer refused;
    ASSERT_TRUE(refused.Start());
    ASSERT_FALSE(refused.Login(kMember).isNull()) << refused.Transcript();
    refused.Send(std::string("join ") + kOwnRoomId);
    const Json::Value error = refused.WaitFor("open_error", 45s);
    ASSERT_FALSE(error.isNull()) << refused.Transcript();
    EXPECT_EQ(error["text"].asString(), "你已被加入该房间的黑名单，无法进入");
  }

  // The room menu's blacklist lists him; 解除 lets him in again: his next entry succeeds.
  ASSERT_TRUE(driver().Click({kRoom, "menu_button"}));
  ASSERT_TRUE(driver().PickMenuItem("set_black"));
  ASSERT_TRUE(driver().WaitForWindow("BlackListSettingForm", 15s));
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{"BlackListSettingForm", "admin", -1, b_.token}, true, 15s));
  ASSERT_TRUE(driver().Click(ControlRef{"BlackListSettingForm", "admin", -1, b_.token}));
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return !driver().Control(ControlRef{"BlackListSettingForm", b_.token}).has_value(); }, 15s))
      << "his row stayed in the blacklist";
  Peer again;
  ASSERT_NO_FATAL_FAILURE(Join(again, kMember, kOwnRoomId));
}

// The owner's right click on a member's online row offers "set_host": the member joins the room's
// host list, and the owner is told.
TEST_F(RoomWindowMembersE2eTest, TheOwnerAddsAMemberToTheHostListFromHisOnlineRowsMenu) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", b_.token); })) << "B's online row";
  ASSERT_TRUE(driver().ContextClick(ControlRef{kRoom, "name", -1, b_.token}));
  ASSERT_TRUE(driver().PickMenuItem("set_host", 15s));
  EXPECT_TRUE(driver().WaitForToast("设置成功！", 15s));
}

// A plain member of the plain room: the rows offer him nothing, and the room menu only the audio
// settings.
TEST_F(RoomWindowMembersE2eTest, APlainMemberHasNoRowButtonsAndOnlyTheAudioSettingsInTheMenu) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", b_.token) && Listed("online_list", a_.token); }));
  for (const std::string& token : {a_.token, b_.token, program_token_}) {
    for (const char* button : {"shangmai", "kick_out"}) {
      EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, button, -1, token}, false)) << button << " of " << token;
    }
  }
  // The owner's row comes first, with his mark.
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "tag_master", -1, a_.token}, true));
  ASSERT_TRUE(driver().Click({kRoom, "menu_button"}));
  ASSERT_TRUE(driver().WaitForWindow("CMenuWnd"));
  EXPECT_TRUE(driver().WaitForVisible({"CMenuWnd", "audio_setting"}, true));
  for (const char* item : {"set_host", "set_admin", "set_black"}) {
    EXPECT_TRUE(driver().WaitForVisible({"CMenuWnd", item}, false)) << item;
  }
  ASSERT_TRUE(driver().PickMenuItem("audio_setting"));
}

}  // namespace room_window_members_e2e_test
