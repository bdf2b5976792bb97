// What the lobby's end-to-end tests share: a driven program logged in as the demo user, the
// lobby's controls by name, and the service's request log.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/login/login_e2e_support.h"
#include "file_util.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "wait_until.h"

namespace lobby_e2e {

using login_e2e::kLobby;
using talvo_test::ControlInfo;
using talvo_test::ServiceFixture;

inline constexpr char kMenu[] = "CMenuWnd";
// The demo tab 热门 in the service's order: top rooms first, then by online count.
inline const std::vector<std::string> kHotTitles = {"晚安电台", "小鹿的派单厅", "心动相亲角", "K歌大赛",
                                                    "王者开黑派单", "午后电台", "深夜树洞", "音乐分享会",
                                                    "新人报到"};

class LobbyE2eTest : public login_e2e::LoginE2eTest {
 protected:
  void TearDown() override {
    service_->Ctl({"delay-path", std::string(kListPath), "0"});
    service_->Ctl({"delay-path", std::string(kTabsPath), "0"});
  }

  // Starts the program and logs in as the demo user up to the lobby with its first tab's rooms.
  void LogInToLobby() {
    StartAtLoginWindow();
    ASSERT_TRUE(PasswordLogin(ServiceFixture::kDemoMobile));
    ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  }

  std::vector<ControlInfo> Controls(const std::string& name) { return driver().Controls({kLobby, name}); }
  std::vector<std::string> Texts(const std::string& name) {
    std::vector<std::string> texts;
    for (const auto& c : Controls(name)) texts.push_back(c.text);
    return texts;
  }
  // Until the lobby holds `count` room rows (all lists, the search's too), within the driver's
  // bound: the lists come after the login's requests, which a loaded machine makes slow.
  ::testing::AssertionResult Rows(size_t count) {
    size_t last = 0;
    const bool held = talvo_test::WaitUntil([&] { return (last = Controls("room_title").size()) == count; },
                                            talvo_test::TalvoDriver::kDefaultWait);
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the lobby holds " << last << " room rows, not " << count;
  }
  ::testing::AssertionResult Click(const std::string& name) { return driver().Click({kLobby, name}); }
  ::testing::AssertionResult Shows(const std::string& name, bool visible) {
    return driver().WaitForVisible({kLobby, name}, visible);
  }

  // The service's request log (stderr): how often a request line holds `text`.
  static int Requests(const std::string& text) {
    const std::string log = talvo_test::ReadFile(service_->data_dir() / "stderr.log");
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  // Within the driver's bound, as the rows: the service answers the requests of the program (its
  // login's, its lists' and avatars', a click's) one at a time, which a loaded machine makes slow.
  static ::testing::AssertionResult RequestsReach(const std::string& text, int count) {
    if (talvo_test::WaitUntil([&] { return Requests(text) >= count; }, talvo_test::TalvoDriver::kDefaultWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Requests(text) << " requests of " << text << ", not " << count;
  }

  // The program's IM account once its link is up, as the service lists its online clients.
  std::string ProgramAccount() {
    std::string account;
    talvo_test::WaitUntil([&] {
      std::string clients;
      if (service_->Ctl({"clients", ServiceFixture::kDemoMobile}, &clients) != 0) return false;
      Json::Value list;
      if (!Json::Reader().parse(clients, list) || !list.isArray() || list.empty()) return false;
      account = list[0][im_link::kKeyClientAccount].asString();
      return !account.empty();
    }, talvo_test::TalvoDriver::kDefaultWait);
    return account;
  }

  static constexpr char kListPath[] = "/v2/ruzerazo/home/list";
  static constexpr char kTabsPath[] = "/v1/ruzerazo/tab/list";
  static constexpr char kEnterPath[] = "/v1/ruzerazo/enterRuzeRazo";
};

}  // namespace lobby_e2e
