// The owner's host window in his own room, beside the room_peer clients A and B: the hosts in
// the room come first with their carry button, those away next, the applications waiting last
// with their mark; a carry asks, then puts the host on the host seat in every window; a removal
// the service refuses keeps the row; the search finds by nickname, says when it finds nobody,
// drops a slower earlier reply, and adds an application that shows its mark; a removal it
// accepts takes the row and the host off the service's list. An admin's host window (the radio
// room) offers neither adding nor removing. An older host list answer coming last keeps a newer
// application. With the service gone, a removal is told as failed and the window answers its
// user still.
#include <curl/curl.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/service/signed_client.h"
#include "service/protocol.h"

namespace room_window_hosts_e2e_test {

using namespace room_window_e2e;
namespace p = talvo::service::protocol;

constexpr char kHost[] = "HostSettingForm";
constexpr char kSearch[] = "SearchHostForm";
constexpr char kAwayHost[] = "13800000007";
constexpr char kApplicant[] = "13800000010";
constexpr char kSearchPath[] = "/v1/search/get/";
constexpr char kBystander[] = "13800000012";
// The radio room: 13800000008 owns and hosts it, the demo user is its admin.
constexpr char kRadioRoomId[] = "100004";
constexpr char kRadioTitle[] = "晚安电台";
constexpr int kRadioHotRow = 0;
constexpr char kRadioOwner[] = "13800000008";

class RoomWindowHostsE2eTest : public RoomWindowE2eTest {
 protected:
  static void SetUpTestSuite() {
    RoomWindowE2eTest::SetUpTestSuite();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  void TearDown() override {
    service_->Ctl({"fail-path", std::string(p::kPathRemoveHost), "0"});
    service_->Ctl({"delay-path", kSearchPath, "0"});
    RoomWindowE2eTest::TearDown();
  }
  // A login of `mobile` as his client makes it: {token, access token}.
  std::pair<std::string, std::string> Login(talvo_test::SignedClient& client, const std::string& mobile) {
    Json::Value login(Json::objectValue);
    login["mobile"] = mobile;
    login["password"] = talvo_test::HexDigest(EVP_md5(), talvo_test::ServiceFixture::kDemoPassword);
    const Json::Value session = client.Post(std::string(p::kPassportHost), std::string(p::kPathLogin), login).json;
    return {session["result"]["token"].asString(), session["result"]["accessToken"].asString()};
  }
  // The owner's application for each host, as his client sends it.
  void Apply(const std::vector<std::string>& tokens) {
    talvo_test::SignedClient client(*service_, std::string(p::kAppSigningKey));
    const auto [owner, access] = Login(client, talvo_test::ServiceFixture::kDemoMobile);
    for (const std::string& token : tokens) {
      Json::Value params(Json::objectValue);
      params["roomId"] = kOwnRoomId;
      params["presideToken"] = token;
      const Json::Value reply =
          client.Post(std::string(p::kContentHost), std::string(p::kPathAddHost), params, access).json;
      ASSERT_EQ(reply["code"].asString(), "8000") << reply;
    }
  }
  // The tokens of the room's host list as the service holds it, asked by a bystander (a login
  // of the program's user or a peer's would end their sessions).
  std::vector<std::string> ListedHosts(const std::string& room_id) {
    talvo_test::SignedClient client(*service_, std::string(p::kAppSigningKey));
    const auto [token, access] = Login(client, kBystander);
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["roomId"] = room_id;
    const Json::Value reply =
        client.Post(std::string(p::kContentHost), std::string(p::kPathHostList), params, access).json;
    EXPECT_EQ(reply["code"].asString(), "8000") << reply;
    std::vector<std::string> tokens;
    for (const Json::Value& host : reply["result"]) tokens.push_back(host["token"].asString());
    return tokens;
  }
  std::string TokenOf(const std::string& mobile) {
    talvo_test::SignedClient client(*service_, std::string(p::kAppSigningKey));
    return Login(client, mobile).first;
  }
  // The host rows' tokens, top to bottom.
  std::vector<std::string> HostRows(const std::vector<std::string>& tokens) {
    std::vector<std::pair<int, std::string>> found;
    for (const std::string& token : tokens) {
      if (const auto row = driver().Control(ControlRef{kHost, token, -1, "host_list"})) found.emplace_back(row->rect.y, token);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> rows;
    for (const auto& [y, token] : found) rows.push_back(token);
    return rows;
  }
  // How many times the program's log holds `text` so far.
  size_t ProgramLogCount(const std::string& text) {
    const std::string log = talvo_.launcher().Output();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  bool Shown(const char* window, const std::string& name, const std::string& within) {
    const auto c = driver().Control(ControlRef{window, name, -1, within});
    return c && c->visible;
  }
  ::testing::AssertionResult OpenHostWindow() {
    if (auto r = driver().Click({kRoom, "menu_button"}); !r) return r;
    if (auto r = driver().WaitForWindow("CMenuWnd"); !r) return r;
    if (auto r = driver().PickMenuItem("set_host"); !r) return r;
    return driver().WaitForWindow(kHost, 15s);
  }
  ::testing::AssertionResult SearchFor(const std::string& text) {
    if (auto r = driver().PressKeys({kSearch, "hostid_edit"}, {"Ctrl+A", "Delete"}); !r) return r;
    if (auto r = driver().Type({kSearch, "hostid_edit"}, text); !r) return r;
    return driver().Click({kSearch, "hostid_search"});
  }
};

TEST_F(RoomWindowHostsE2eTest, HostsAreGroupedCarriedAfterAQuestionKeptWhenRefusedAndAddedFromTheSearch) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kOwnRoomAdmin, kOwnRoomId));
  ASSERT_NO_FATAL_FAILURE(Join(b_, kMember, kOwnRoomId));
  const std::string away = TokenOf(kAwayHost);
  const std::string applicant = TokenOf(kApplicant);
  ASSERT_NO_FATAL_FAILURE(Apply({b_.token, away, applicant}));
  std::string out;
  ASSERT_EQ(service_->Ctl({"host-apply", kOwnRoomId, kMember, "accept"}, &out), 0) << out;
  ASSERT_EQ(service_->Ctl({"host-apply", kOwnRoomId, kAwayHost, "accept"}, &out), 0) << out;
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());

  // In the room (the owner, who hosts his room, and B), away, applied for.
  ASSERT_TRUE(OpenHostWindow());
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{kHost, "add_host"}, true));
  const std::vector<std::string> all = {program_token_, b_.token, away, applicant};
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return HostRows(all).size() == all.size(); }, 15s));
  const std::vector<std::string> rows = HostRows(all);
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.begin() + 2), (std::set<std::string>{program_token_, b_.token}));
  EXPECT_EQ(rows[2], away);
  EXPECT_EQ(rows[3], applicant);
  EXPECT_TRUE(Shown(kHost, "shangmai", b_.token)) << "a host in the room may be carried";
  EXPECT_FALSE(Shown(kHost, "shangmai", away));
  EXPECT_FALSE(Shown(kHost, "shangmai", applicant));
  EXPECT_TRUE(Shown(kHost, "checking", applicant));
  EXPECT_FALSE(Shown(kHost, "checking", b_.token));
  EXPECT_TRUE(Shown(kHost, "kick_out", away)) << "the owner removes";

  // Carried after the question: B on the host seat in every window; the host window closes.
  ASSERT_TRUE(driver().Click(ControlRef{kHost, "shangmai", -1, b_.token}));
  ASSERT_TRUE(driver().WaitForMsgBox("确定抱 " + b_.nickname + " 上主播位吗？", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  ASSERT_TRUE(driver().WaitForWindowGone(kHost, 15s));
  for (Peer* peer : {&a_, &b_}) {
    const Json::Value state = peer->peer.WaitForState(
        [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == b_.token; });
    EXPECT_EQ(state["seats"][0]["token"].asString(), b_.token) << peer->nickname;
  }
  EXPECT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                         [&](const ControlInfo& c) { return c.text.find(b_.nickname) != std::string::npos; },
                         "B on the host seat"));

  // A removal the service refuses: told, the row stays; B, on the host seat, is not offered again.
  ASSERT_TRUE(OpenHostWindow());
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return HostRows(all).size() == all.size(); }, 15s));
  EXPECT_FALSE(Shown(kHost, "shangmai", b_.token)) << "the host on the seat";
  ASSERT_EQ(service_->Ctl({"fail-path", std::string(p::kPathRemoveHost), "1"}, &out), 0) << out;
  ASSERT_TRUE(driver().Click(ControlRef{kHost, "kick_out", -1, away}));
  EXPECT_TRUE(driver().WaitForToast(std::string(p::kMsgInternal), 15s));
  EXPECT_EQ(HostRows(all).size(), all.size()) << "the refused removal took the row";
  // Accepted the next time: the row goes, and the service lists him no more.
  ASSERT_TRUE(driver().Click(ControlRef{kHost, "kick_out", -1, away}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return HostRows(all).size() == all.size() - 1; }, 15s))
      << "the removed host's row stayed";
  EXPECT_FALSE(Shown(kHost, "kick_out", away));
  const std::vector<std::string> listed = ListedHosts(kOwnRoomId);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), away), 0) << "still listed at the service";
  EXPECT_EQ(std::count(listed.begin(), listed.end(), applicant), 1) << "another host went with him";

  // The search: a slower earlier reply is dropped, nobody found is said, a user found is
  // applied for and shows his mark.
  ASSERT_TRUE(driver().Click({kHost, "add_host"}));
  ASSERT_TRUE(driver().WaitForWindow(kSearch, 15s));
  ASSERT_EQ(service_->Ctl({"delay-path", kSearchPath, "3000"}, &out), 0) << out;
  ASSERT_TRUE(SearchFor(b_.nickname));
  ASSERT_EQ(service_->Ctl({"delay-path", kSearchPath, "0"}, &out), 0) << out;
  ASSERT_TRUE(SearchFor("没有这个人"));
  ASSERT_TRUE(driver().WaitForText({kSearch, "no_search_result_tip"}, "没有搜索结果", 15s)) << talvo_.launcher().Output();
  // The first reply comes late, and is not shown.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return ProgramLogCount("SearchByKey ret") >= 2; }, 20s)) << "both replies";
  EXPECT_FALSE(driver().Control(ControlRef{kSearch, b_.token, -1, "search_result_list"}).has_value())
      << "the earlier search's reply replaced the later one's";
  EXPECT_TRUE(Shown(kSearch, "no_search_result_tip", ""));

  ASSERT_TRUE(SearchFor(a_.nickname));
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{kSearch, "admin", -1, a_.token}, true, 15s));
  ASSERT_TRUE(driver().Click(ControlRef{kSearch, "admin", -1, a_.token}));
  ASSERT_TRUE(driver().WaitForWindowGone(kSearch, 15s));
  EXPECT_TRUE(driver().WaitForToast("设置成功！", 15s));
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{kHost, "checking", -1, a_.token}, true, 15s));
  EXPECT_FALSE(Shown(kHost, "shangmai", a_.token));
  EXPECT_EQ(HostRows({program_token_, b_.token, away, applicant, a_.token}).back(), a_.token) << "appended";
}

// The demo user is an admin of the radio room: its host window lists its host (the owner, in
// the room) but offers neither adding a host nor removing one.
TEST_F(RoomWindowHostsE2eTest, AnAdminsHostWindowOffersNeitherAddingNorRemoving) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kRadioHotRow, kRadioTitle, [this] { Join(a_, kRadioOwner, kRadioRoomId); }));
  ASSERT_TRUE(RoomLoaded());
  // An admin has no such room-menu item: the host seat's menu chooses the host.
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("hostset_box", 15s));
  ASSERT_TRUE(driver().WaitForWindow(kHost, 15s));
  ASSERT_TRUE(driver().WaitForControl(ControlRef{kHost, a_.token, -1, "host_list"},
                                      [](const ControlInfo& row) { return row.visible; }, "the owner's host row"));
  EXPECT_FALSE(Shown(kHost, "add_host", ""));
  EXPECT_FALSE(Shown(kHost, "kick_out", a_.token));
  EXPECT_TRUE(driver().CloseWindow(kHost));
  EXPECT_TRUE(driver().WaitForWindowGone(kHost, 15s));
}

// A suite of its own (a service of its own, where no earlier test applied for 丘比特). Host list
// answers may arrive in any order: the room's first one, read before the application but held
// back by the service, comes after the one asked once the application was made, and must not
// take the applicant off the list the host window shows.
class RoomWindowHostsOrderE2eTest : public RoomWindowHostsE2eTest {};

TEST_F(RoomWindowHostsOrderE2eTest, AnOlderHostListAnswerComingLastKeepsTheApplication) {
  const std::string applicant = TokenOf(kApplicant);
  const std::string path(p::kPathHostList);
  std::string out;
  ASSERT_EQ(service_->Ctl({"delay-path", path, "20000"}, &out), 0) << out;
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_EQ(service_->Ctl({"delay-path", path, "0"}, &out), 0) << out;

  ASSERT_TRUE(OpenHostWindow());
  ASSERT_TRUE(driver().Click({kHost, "add_host"}));
  ASSERT_TRUE(driver().WaitForWindow(kSearch, 15s));
  ASSERT_TRUE(SearchFor("丘比特"));
  ASSERT_TRUE(driver().WaitForClickable(ControlRef{kSearch, "admin", -1, applicant}, 15s));
  ASSERT_TRUE(driver().Click(ControlRef{kSearch, "admin", -1, applicant}));
  ASSERT_TRUE(driver().WaitForWindowGone(kSearch, 15s));
  // Both answers in: the room's first (late) and the one asked after the application.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return ProgramLogCount("GetHostList ret") >= 2; }, 60s))
      << talvo_.launcher().Output();
  ASSERT_TRUE(driver().CloseWindow(kHost));
  ASSERT_TRUE(driver().WaitForWindowGone(kHost, 15s));
  ASSERT_TRUE(OpenHostWindow());
  EXPECT_TRUE(driver().WaitForVisible(ControlRef{kHost, "checking", -1, applicant}, true, 15s))
      << "the application left the host list";
}

// A suite of its own: its service is stopped while the host window acts.
class RoomWindowHostsServiceDownE2eTest : public RoomWindowHostsE2eTest {};

TEST_F(RoomWindowHostsServiceDownE2eTest, ARemovalWithTheServiceGoneIsToldAsFailedAndKeepsTheRow) {
  const std::string away = TokenOf(kAwayHost);
  ASSERT_NO_FATAL_FAILURE(Apply({away}));
  std::string out;
  ASSERT_EQ(service_->Ctl({"host-apply", kOwnRoomId, kAwayHost, "accept"}, &out), 0) << out;
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(OpenHostWindow());
  ASSERT_TRUE(driver().WaitForVisible(ControlRef{kHost, "kick_out", -1, away}, true, 15s));

  ASSERT_EQ(service_->Stop(), 0);
  ASSERT_TRUE(driver().Click(ControlRef{kHost, "kick_out", -1, away}));
  EXPECT_TRUE(driver().WaitForToast("服务器连接失败", 30s));
  EXPECT_TRUE(driver().Control(ControlRef{kHost, away, -1, "host_list"}).has_value()) << "the row went";
  // The window and the room window still answer.
  ASSERT_TRUE(driver().Click({kHost, "add_host"}));
  ASSERT_TRUE(driver().WaitForWindow(kSearch, 15s));
  ASSERT_TRUE(driver().CloseWindow(kSearch));
  ASSERT_TRUE(driver().CloseWindow(kHost));
  EXPECT_TRUE(driver().WaitForWindowGone(kHost, 15s));
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "option_online"}, [](const ControlInfo& c) { return c.checked; },
                                      "the online tab chosen"));
}

}  // namespace room_window_hosts_e2e_test
