// The owner's admin window in his own room, beside the room_peer clients A (an admin) and B: with
// four admins a fifth is refused before anything is sent; appointing B makes him an admin in the
// chat room and at the service and every member hears 501; an admin who left is dismissed and
// both his rows go; a chat room asked too often says so in a box; an appointment the service
// refuses gives the button back and sets the member's type in the chat room back; a kick the
// service refuses is toasted.
#include <curl/curl.h>
#include <json/reader.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/service/signed_client.h"
#include "service/protocol.h"

namespace room_window_admins_e2e_test {

using namespace room_window_e2e;
namespace p = talvo::service::protocol;

constexpr char kAdminWindow[] = "AdminSettingForm";
constexpr char kAwayAdmin[] = "13800000007";
constexpr char kFake[] = "fake-5000000001-1";
constexpr int kAdminType = 2;  // an admin in the chat room's member records

class RoomWindowAdminsE2eTest : public RoomWindowE2eTest {
 protected:
  static void SetUpTestSuite() {
    RoomWindowE2eTest::SetUpTestSuite();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  void TearDown() override {
    service_->Ctl({"fail-path", std::string(p::kPathSetAdmin), "0"});
    service_->Ctl({"fail-path", std::string(p::kPathKickOut), "0"});
    service_->Ctl({"room-busy", talvo_test::ServiceFixture::kDemoMobile, "0"});
    service_->Ctl({"room-fake-members", kOwnRoomId, "REMOVE", "1"});
    RoomWindowE2eTest::TearDown();
  }
  // The owner appoints the account, as his client asks; its token.
  std::string AppointAsOwner(const std::string& mobile) {
    talvo_test::SignedClient client(*service_, std::string(p::kAppSigningKey));
    auto login = [&](const std::string& who) {
      Json::Value params(Json::objectValue);
      params["mobile"] = who;
      params["password"] = talvo_test::HexDigest(EVP_md5(), talvo_test::ServiceFixture::kDemoPassword);
      return client.Post(std::string(p::kPassportHost), std::string(p::kPathLogin), params).json["result"];
    };
    const Json::Value owner = login(talvo_test::ServiceFixture::kDemoMobile);
    const std::string token = login(mobile)["token"].asString();
    Json::Value params(Json::objectValue);
    params["token"] = owner["token"];
    params["room_id"] = kOwnRoomId;
    params["user_token"] = token;
    params["type"] = "1";
    const Json::Value reply =
        client.Post(std::string(p::kContentHost), std::string(p::kPathSetAdmin), params, owner["accessToken"].asString())
            .json;
    EXPECT_EQ(reply["code"].asString(), "8000") << reply;
    return token;
  }
  // The member's type in the chat room, as the service holds it (-1: no member).
  int TypeInChatRoom(const std::string& token) {
    std::string out;
    if (service_->Ctl({"room-members", kOwnRoomId}, &out) != 0) return -1;
    Json::Value members;
    Json::Reader().parse(out, members);
    for (const Json::Value& m : members) {
      if (m["account_id"].asString() == token) return m["type"].asInt();
    }
    return -1;
  }
  bool Row(const std::string& list, const std::string& token) {
    return driver().Control(ControlRef{kAdminWindow, token, -1, list}).has_value();
  }
  ::testing::AssertionResult OpenAdminWindow() {
    if (auto r = driver().Click({kRoom, "menu_button"}); !r) return r;
    if (auto r = driver().WaitForWindow("CMenuWnd"); !r) return r;
    if (auto r = driver().PickMenuItem("set_admin"); !r) return r;
    return driver().WaitForWindow(kAdminWindow, 15s);
  }
  int Logged(const std::string& part) {
    const std::string log = talvo_.launcher().Output();
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(RoomWindowAdminsE2eTest, FourAdminsAtMostAppointedAndDismissedInTheChatRoomAndAtTheService) {
  // 100001 has A as its admin; two more, one of whom never comes: three.
  const std::string away = AppointAsOwner(kAwayAdmin);
  AppointAsOwner("13800000006");
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    ASSERT_NO_FATAL_FAILURE(JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}}));
    std::string out;
    ASSERT_EQ(service_->Ctl({"room-fake-members", kOwnRoomId, "ADD", "1"}, &out), 0) << out;
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  std::string out;

  ASSERT_TRUE(OpenAdminWindow());
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Row("admin_list", away) && Row("online_list", b_.token) && Row("online_list", kFake); }, 20s));
  EXPECT_TRUE(Row("online_list", a_.token)) << "a present admin";
  EXPECT_FALSE(Row("online_list", program_token_)) << "the creator";
  EXPECT_FALSE(Row("online_list", away)) << "away";

  // B appointed: an admin in the chat room and at the service, 501 heard.
  const int set_before = Logged("SetAdmin ret");
  ASSERT_TRUE(driver().Click(ControlRef{kAdminWindow, "admin", -1, b_.token}));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Row("admin_list", b_.token); }, 20s));
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    const auto buttons = driver().Controls(ControlRef{kAdminWindow, "admin", -1, b_.token});
    return buttons.size() == 2 && buttons[0].text == "解除" && buttons[1].text == "解除";
  })) << "his rows offer to dismiss him";
  const Json::Value heard = a_.peer.WaitFor("msg", 20s, [](const Json::Value& e) { return e["custom_type"].asInt() == 501; });
  EXPECT_FALSE(heard.isNull()) << a_.peer.Transcript();
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return TypeInChatRoom(b_.token) == kAdminType; }, 15s)) << "B's type in the chat room";

  // Four now: the fifth is refused and nothing is sent.
  ASSERT_TRUE(driver().Click(ControlRef{kAdminWindow, "admin", -1, kFake}));
  ASSERT_TRUE(driver().WaitForMsgBox("管理员设置超过上限", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForEnabled(ControlRef{kAdminWindow, "admin", -1, kFake}, true)) << "given back";
  EXPECT_EQ(Logged("SetAdmin ret"), set_before + 1) << "the fifth was sent";

  // A leaves, then is dismissed: his admin row and his online row go.
  a_.peer.Send("leave");
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return TypeInChatRoom(a_.token) == -1; }, 20s)) << "A left";
  ASSERT_TRUE(driver().Click(ControlRef{kAdminWindow, "admin", -1, a_.token}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Row("admin_list", a_.token) && !Row("online_list", a_.token); }, 20s));

  // Refused by the service: the button back, the fake's type in the chat room as it was.
  const int fake_type = TypeInChatRoom(kFake);
  ASSERT_EQ(service_->Ctl({"fail-path", std::string(p::kPathSetAdmin), "1"}, &out), 0) << out;
  ASSERT_TRUE(driver().Click(ControlRef{kAdminWindow, "admin", -1, kFake}));
  EXPECT_TRUE(driver().WaitForToast(std::string(p::kMsgInternal), 20s));
  EXPECT_TRUE(driver().WaitForEnabled(ControlRef{kAdminWindow, "admin", -1, kFake}, true));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return TypeInChatRoom(kFake) == fake_type; }, 15s))
      << "the chat room kept him an admin: " << TypeInChatRoom(kFake);
  EXPECT_FALSE(Row("admin_list", kFake));

  ASSERT_TRUE(driver().CloseWindow(kAdminWindow));
  ASSERT_TRUE(driver().WaitForWindowGone(kAdminWindow, 15s));

  // A kick the service refuses is told (B leaves the chat room all the same).
  ASSERT_EQ(service_->Ctl({"fail-path", std::string(p::kPathKickOut), "1"}, &out), 0) << out;
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "kick_out", -1, b_.token}, true, 15s));
  // (The refused appointment above said the same.)
  auto internal_errors = [&] {
    const auto toasts = driver().Toasts();
    return std::count(toasts.begin(), toasts.end(), std::string(p::kMsgInternal));
  };
  const auto before = internal_errors();
  ASSERT_TRUE(driver().Click(ControlRef{kRoom, "kick_out", -1, b_.token}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return internal_errors() > before; }, 20s)) << "the refused kick untold";

  // The chat room asked too often: its box.
  // (The room window's own paging may take some of the refusals too.)
  ASSERT_EQ(service_->Ctl({"room-busy", talvo_test::ServiceFixture::kDemoMobile, "20"}, &out), 0) << out;
  ASSERT_TRUE(OpenAdminWindow());
  EXPECT_TRUE(driver().WaitForMsgBox("操作太过频繁，请稍后重试", 20s));
  ASSERT_EQ(service_->Ctl({"room-busy", talvo_test::ServiceFixture::kDemoMobile, "0"}, &out), 0) << out;
}

}  // namespace room_window_admins_e2e_test
