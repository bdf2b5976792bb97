// The owner's windows on his room's members, beside the room_peer clients A (the room's admin)
// and B: from the room menu's admin window he makes B an admin and dismisses him again (B's
// mark comes and goes in his own online list); from the host seat's menu he carries the admin
// onto the free host seat and then tips him from the gift panel, whose balance drops.
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_actions_e2e_test {

using namespace room_window_e2e;

constexpr char kAdminWindow[] = "AdminSettingForm";
constexpr char kGiftPanel[] = "DaShangForm";
constexpr char kBalancePrefix[] = "钻石余额: ";
constexpr int kGiftMessage = 303;

class RoomWindowActionsE2eTest : public RoomWindowE2eTest {
 protected:
  void EnterOwnRoom() {
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
      JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
    }));
    ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
    ASSERT_TRUE(RoomLoaded());
  }
  // The admin mark of B's row in the room window's online list.
  ::testing::AssertionResult MarkedAdmin(bool marked) {
    return driver().WaitForVisible(ControlRef{kRoom, "tag_master", -1, b_.token}, marked, 20s);
  }
  bool InAdminList(const std::string& token) {
    return driver().Control(ControlRef{kAdminWindow, token, -1, "admin_list"}).has_value();
  }
};

TEST_F(RoomWindowActionsE2eTest, TheOwnerAppointsAMemberAdminAndDismissesHimFromTheAdminWindow) {
  ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(MarkedAdmin(false));

  ASSERT_TRUE(driver().Click({kRoom, "menu_button"}));
  ASSERT_TRUE(driver().PickMenuItem("set_admin"));
  ASSERT_TRUE(driver().WaitForWindow(kAdminWindow, 15s));
  // A is listed as an admin; B's online row offers to appoint him.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return InAdminList(a_.token); }, 15s)) << "A among the admins";
  const ControlRef appoint{kAdminWindow, "admin", -1, b_.token};
  ASSERT_TRUE(driver().WaitForText(appoint, "设置", 15s));
  ASSERT_TRUE(driver().Click(appoint));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return InAdminList(b_.token); }, 15s)) << "B among the admins";
  EXPECT_TRUE(MarkedAdmin(true)) << "the room told every window";

  // His admin row (the first of his two) dismisses him.
  const ControlRef dismiss{kAdminWindow, "admin", 0, b_.token};
  ASSERT_TRUE(driver().WaitForText(dismiss, "解除"));
  ASSERT_TRUE(driver().WaitForClickable(dismiss));
  ASSERT_TRUE(driver().Click(dismiss));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !InAdminList(b_.token); }, 15s)) << "B still an admin";
  EXPECT_TRUE(driver().WaitForText(ControlRef{kAdminWindow, "admin", -1, b_.token}, "设置", 15s));
  EXPECT_TRUE(MarkedAdmin(false));
}

TEST_F(RoomWindowActionsE2eTest, TheOwnerCarriesTheAdminOntoTheHostSeatAndTipsHimFromItsMenu) {
  ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
  // The free host seat's menu offers the room's admin.
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("admin_item_0", 15s));
  for (Peer* p : {&a_, &b_}) {
    const Json::Value hosted =
        p->peer.WaitForState([&](const Json::Value& s) { return s["seats"][0]["token"].asString() == a_.token; });
    EXPECT_EQ(hosted["seats"][0]["token"].asString(), a_.token) << p->nickname << "\n" << hosted;
  }

  // Now it holds him: its menu tips him.
  ASSERT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                         [&](const ControlInfo& c) { return c.text.find(a_.nickname) != std::string::npos; },
                         "A on the host seat"));
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("dashang", 15s));
  ASSERT_TRUE(driver().WaitForWindow(kGiftPanel, 15s));
  const auto balance = [&] {
    const auto label = driver().Control({kGiftPanel, "diamond_less"});
    return label ? label->text : std::string();
  };
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return balance().rfind(kBalancePrefix, 0) == 0; }, 15s)) << balance();
  const std::string before = balance();
  ASSERT_TRUE(driver().WaitForClickable({kGiftPanel, "btn_dashang"}));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  // The room hears the gift (303) to him.
  const Json::Value gift = a_.peer.WaitFor("msg", 20s, [&](const Json::Value& m) {
    return m["custom_type"].asInt() == kGiftMessage && m["attach"].asString().find(a_.token) != std::string::npos;
  });
  EXPECT_FALSE(gift.isNull()) << a_.peer.Transcript();
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] {
        const std::string now = balance();
        return now != before && now.rfind(kBalancePrefix, 0) == 0 && now.size() > std::string(kBalancePrefix).size();
      },
      15s))
      << "the balance stayed " << before;
}

}  // namespace room_window_actions_e2e_test
