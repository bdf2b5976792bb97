// The program's online list and the owner's acts on it, beside room_peer clients: 150 members of
// the operator's making come in two pages and are listed in order (the owner first, then by VIP
// level; without one, the later comer first) with their marks and icons and the count; a member who
// leaves loses his row. The owner makes the program's user an admin and takes it back: each
// time a box tells him, and his row's mark and his room menu follow. Adding a host refused by
// the service is toasted and changes nothing; with the service gone the blacklist's request is
// toasted as failed, and the window stays usable.
#include <curl/curl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/service/signed_client.h"
#include "service/protocol.h"

namespace room_window_online_e2e_test {

using namespace room_window_e2e;
namespace p = talvo::service::protocol;

constexpr int kFakes = 150;
constexpr char kFakeNick[] = "路人";
constexpr char kOwnNick[] = "小鹿主持";
constexpr char kAddHostPath[] = "/v1/ruzerazo/preside/apply/add";

class RoomWindowOnlineE2eTest : public RoomWindowE2eTest {
 protected:
  static void SetUpTestSuite() {
    RoomWindowE2eTest::SetUpTestSuite();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  void TearDown() override {
    // Back up when a test stopped it (a no-op while it runs).
    EXPECT_TRUE(service_->Start()) << service_->error();
    service_->Ctl({"fail-path", kAddHostPath, "0"});
    service_->Ctl({"room-fake-members", kOwnRoomId, "REMOVE", std::to_string(kFakes)});
    RoomWindowE2eTest::TearDown();
  }

  // The owner's admin setting of the program's user ("1" set, "2" taken back), as his client
  // sends it (his own session beside the room_peer's).
  void SetAdmin(const std::string& owner_mobile, const std::string& room_id, const std::string& type) {
    talvo_test::SignedClient client(*service_, std::string(p::kAppSigningKey));
    Json::Value login(Json::objectValue);
    login["mobile"] = owner_mobile;
    login["password"] = talvo_test::HexDigest(EVP_md5(), talvo_test::ServiceFixture::kDemoPassword);
    const Json::Value session = client.Post(std::string(p::kPassportHost), std::string(p::kPathLogin), login).json;
    Json::Value params(Json::objectValue);
    params["token"] = session["result"]["token"];
    params["room_id"] = room_id;
    params["user_token"] = program_token_;
    params["type"] = type;
    const Json::Value reply = client
                                  .Post(std::string(p::kContentHost), std::string(p::kPathSetAdmin), params,
                                        session["result"]["accessToken"].asString())
                                  .json;
    ASSERT_EQ(reply["code"].asString(), "8000") << reply;
  }
  // The names of the online rows the list has made, top to bottom.
  std::vector<std::string> MadeRowNames() {
    std::vector<ControlInfo> rows = driver().Controls(ControlRef{kRoom, "name", -1, "online_list"});
    std::stable_sort(rows.begin(), rows.end(), [](const ControlInfo& a, const ControlInfo& b) { return a.rect.y < b.rect.y; });
    std::vector<std::string> names;
    for (const ControlInfo& c : rows) names.push_back(c.text);
    return names;
  }
  // The names of all the online rows, in the list's order, read as a person reads a long list:
  // the rows shown, then the wheel turned down until no new row comes (the list makes the rows
  // in view only). The list is left at its end.
  std::vector<std::string> OnlineNames() {
    std::vector<std::string> names;
    for (int turn = 0, idle = 0; turn < 200 && idle < 3; ++turn) {
      size_t before = names.size();
      for (const std::string& name : MadeRowNames()) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
      idle = names.size() == before ? idle + 1 : 0;
      if (!driver().Wheel({kRoom, "online_list"}, 5)) break;
    }
    return names;
  }
  // The VIP badges and god icons of the fakes' rows made now: badges from level 1, icons on two
  // fakes in three.
  void CheckFakeMarks() {
    for (const std::string& name : MadeRowNames()) {
      if (name.rfind(kFakeNick, 0) != 0) continue;
      const int serial = std::stoi(name.substr(std::string(kFakeNick).size()));
      const std::string token = FakeToken(serial);
      EXPECT_EQ(Shown("vip", token), serial % 8 != 0) << token;
      const size_t icons = driver().Controls(ControlRef{kRoom, "icon", -1, token}).size();
      EXPECT_EQ(icons > 0, serial % 3 != 0) << token << " shows " << icons << " god icons";
    }
  }
  bool Shown(const std::string& name, const std::string& within) {
    const auto c = driver().Control(ControlRef{kRoom, name, -1, within});
    return c && c->visible;
  }
  static std::string FakeToken(int serial) { return "fake-5000000001-" + std::to_string(serial); }
  // The room menu's items, shown or not, then the menu closed by its audio settings item.
  std::vector<std::string> RoomMenu() {
    std::vector<std::string> shown;
    if (!driver().Click({kRoom, "menu_button"}) || !driver().WaitForWindow("CMenuWnd")) return {"no menu"};
    for (const char* item : {"audio_setting", "set_host", "set_admin", "set_black"}) {
      const auto control = driver().Control({"CMenuWnd", item});
      if (control && control->visible) shown.push_back(item);
    }
    EXPECT_TRUE(driver().PickMenuItem("audio_setting"));
    return shown;
  }
  // Picks an item of the room menu. A toast shown meanwhile (the service gone, each failed
  // request tells) takes the activation and closes an open menu, as it would close a user's:
  // the menu is opened again then, as he would.
  ::testing::AssertionResult PickFromRoomMenu(const std::string& item) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!driver().Click({kRoom, "menu_button"})) continue;
      if (driver().WaitForWindow("CMenuWnd", 10s) && driver().PickMenuItem(item, 5s)) {
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << "no room menu held long enough to pick " << item;
  }
  // The set_host item of B's online row's menu.
  ::testing::AssertionResult AddHostFromRow() {
    if (!driver().ContextClick(ControlRef{kRoom, "name", -1, b_.token})) return ::testing::AssertionFailure() << "B's row";
    return driver().PickMenuItem("set_host", 15s);
  }
};

TEST_F(RoomWindowOnlineE2eTest, ManyMembersComeInOrderWithTheirMarksAndALeaverLosesHisRow) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    ASSERT_NO_FATAL_FAILURE(Join(b_, kMember, kOwnRoomId));
    std::string added;
    ASSERT_EQ(service_->Ctl({"room-fake-members", kOwnRoomId, "ADD", std::to_string(kFakes)}, &added), 0) << added;
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  const std::string count = "在线：" + std::to_string(kFakes + 2);
  ASSERT_TRUE(driver().WaitForText({kRoom, "online_count"}, count, 20s));

  // Marks: the owner's on his row only; VIP badges from level 1; god icons on two fakes in three.
  // The rows at the top first, those at the end after the list was read.
  std::vector<ControlInfo> tags = driver().Controls(ControlRef{kRoom, "tag_master", -1, "online_list"});
  EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const ControlInfo& c) { return c.visible; }), 1);
  EXPECT_TRUE(Shown("tag_master", program_token_));
  EXPECT_LT(MadeRowNames().size(), static_cast<size_t>(kFakes)) << "the list makes the rows in view only";
  CheckFakeMarks();

  // The owner first, then by VIP level (a fake's serial and its level, serial % 8, are in its
  // name and extension).
  const std::vector<std::string> names = OnlineNames();
  ASSERT_EQ(names.size(), static_cast<size_t>(kFakes + 2));
  EXPECT_EQ(names[0], kOwnNick);
  std::vector<int> serials;
  for (const std::string& name : names) {
    if (name.rfind(kFakeNick, 0) == 0) serials.push_back(std::stoi(name.substr(std::string(kFakeNick).size())));
  }
  ASSERT_EQ(serials.size(), static_cast<size_t>(kFakes));
  // Within one level from 1 up the order is the set's own; without a level the later comes first.
  EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end(), [](int a, int b) {
    return a % 8 != b % 8 ? a % 8 > b % 8 : a % 8 == 0 && a > b;
  })) << "fakes out of order";
  EXPECT_NE(std::find(names.begin(), names.end(), b_.nickname), names.end()) << "B's row";

  CheckFakeMarks();
  tags = driver().Controls(ControlRef{kRoom, "tag_master", -1, "online_list"});
  EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const ControlInfo& c) { return c.visible; }), 0)
      << "the owner's row is far above";

  // B leaves: his row goes and the count follows. The list is at its end: up to his row first.
  for (int turn = 0; turn < 100 && !Listed("online_list", b_.token); ++turn) {
    ASSERT_TRUE(driver().Wheel({kRoom, "online_list"}, -5));
  }
  ASSERT_TRUE(Listed("online_list", b_.token)) << "B's row";
  b_.peer.Send("leave");
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed("online_list", b_.token); }, 20s)) << "B's row stayed";
  EXPECT_TRUE(driver().WaitForText({kRoom, "online_count"}, "在线：" + std::to_string(kFakes + 1)));
}

TEST_F(RoomWindowOnlineE2eTest, TheOwnerMakesTheUserAnAdminAndTakesItBackABoxTellsHimAndHisMarksFollow) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", program_token_); }));
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "tag_master", -1, program_token_}, false));
  EXPECT_EQ(RoomMenu(), std::vector<std::string>{"audio_setting"});

  ASSERT_NO_FATAL_FAILURE(SetAdmin(kMusicOwner, kMusicRoomId, "1"));
  ASSERT_TRUE(driver().WaitForMsgBox("你已被房主设置为管理员", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "tag_master", -1, program_token_}, true, 15s)) << "the admin mark";
  EXPECT_EQ(RoomMenu(), (std::vector<std::string>{"audio_setting", "set_black"}));
  // As an admin he may act on the plain member's row.
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "kick_out", -1, b_.token}, true, 15s));

  ASSERT_NO_FATAL_FAILURE(SetAdmin(kMusicOwner, kMusicRoomId, "2"));
  ASSERT_TRUE(driver().WaitForMsgBox("你已被房主解除管理员", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "tag_master", -1, program_token_}, false, 15s));
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "kick_out", -1, b_.token}, false, 15s));
  EXPECT_EQ(RoomMenu(), std::vector<std::string>{"audio_setting"});
}

TEST_F(RoomWindowOnlineE2eTest, AnAddedHostRefusedOrUnreachableIsToldAndTheWindowGoesOn) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] { Join(b_, kMember, kOwnRoomId); }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("online_list", b_.token); })) << "B's online row";

  // Refused: the service's message, no success.
  ASSERT_EQ(service_->Ctl({"fail-path", kAddHostPath, "1"}), 0);
  ASSERT_TRUE(AddHostFromRow());
  EXPECT_TRUE(driver().WaitForToast(std::string(p::kMsgInternal), 15s));
  // Carried out on the next try.
  ASSERT_TRUE(AddHostFromRow());
  EXPECT_TRUE(driver().WaitForToast("设置成功！", 15s));
  const auto told = driver().Toasts();
  EXPECT_EQ(std::count(told.begin(), told.end(), "设置成功！"), 1) << "the refusal was taken for a success";

  // The service gone (a row's menu waits for the member's record from the chat room, gone with
  // it): the blacklist's request is told as failed, and the window answers its user still.
  // The lost link's toast comes first: shown, it takes the activation, and a menu open by then
  // would close with it (on a loaded machine it came after the menu had opened).
  ASSERT_EQ(service_->Stop(), 0);
  ASSERT_TRUE(driver().WaitForToast("本地网络差， 已掉线 . . .", 30s));
  ASSERT_TRUE(PickFromRoomMenu("set_black"));
  ASSERT_TRUE(driver().WaitForWindow("BlackListSettingForm", 15s));
  EXPECT_TRUE(driver().WaitForToast("服务器连接失败", 30s));
  ASSERT_TRUE(driver().CloseWindow("BlackListSettingForm"));
  ASSERT_TRUE(driver().Click({kRoom, "opt_wait_1"}));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "opt_wait_1"}, [](const ControlInfo& c) { return c.checked; }, "the wait tab chosen"));
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "name", -1, b_.token}, true)) << "the online tab again";
}

}  // namespace room_window_online_e2e_test
