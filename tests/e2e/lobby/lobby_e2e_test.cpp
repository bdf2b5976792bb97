// The lobby in the real program against the real service: the header, the service's tabs with
// their rooms and avatars, selecting tabs (also while the service is slow), the keyword filter
// and the search by number, entering rooms with the 3 s rule, the message switch and Escape.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "e2e/lobby/lobby_e2e_support.h"

namespace lobby_e2e {
namespace {

constexpr char kThumb40[] = "?imageView2/0/w/40/h/40";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

std::string AvatarRequest(int uid, const char* status) {
  return "img.talvo.example/static/avatar/" + std::to_string(uid) + ".png" + kThumb40 + " -> " + status;
}

TEST_F(LobbyE2eTest, TheHeaderTheServicesTabsAndTheFirstTabsRoomsWithTheirAvatarsFetchedOnce) {
  LogInToLobby();
  EXPECT_TRUE(driver().WaitForText({kLobby, "user_name"}, "小鹿主持"));
  EXPECT_TRUE(driver().WaitForText({kLobby, "lb_wek_no"}, "ID: 66001"));

  // One tab per template the service lists, in its order.
  const std::vector<std::string> tabs = {"热门", "派单", "相亲", "交友", "电台", "收藏"};
  // The tabs come with the tab reply, all at once; the follow and fans lists ask at the same time.
  ASSERT_TRUE(Shows(tabs.back(), true));
  int last_x = -1;
  for (const std::string& tab : tabs) {
    auto option = driver().Control({kLobby, tab});
    ASSERT_TRUE(option) << tab;
    EXPECT_EQ(option->text, tab);
    EXPECT_GT(option->rect.x, last_x) << tab;
    last_x = option->rect.x;
  }
  EXPECT_TRUE(driver().Control({kLobby, "热门"})->checked);

  ASSERT_TRUE(Rows(kHotTitles.size()));
  EXPECT_EQ(Texts("room_title"), kHotTitles);
  EXPECT_EQ(Texts("room_tag"), (std::vector<std::string>{"电台", "派单", "相亲", "K歌", "派单", "电台", "交友",
                                                       "交友", "交友"}));
  EXPECT_EQ(Texts("room_id"), (std::vector<std::string>{"8004", "8001", "8002", "8009", "8005", "8008", "8003",
                                                      "8007", "8010"}));
  EXPECT_EQ(Texts("noline_peoples"), (std::vector<std::string>{"210", "128", "86", "66", "57", "40", "35", "12", "3"}));
  std::vector<bool> locked;
  for (const auto& lock : Controls("pwd_image")) locked.push_back(lock.visible);
  EXPECT_EQ(locked, (std::vector<bool>{false, false, false, false, false, true, true, false, false}));

  // Every owner's avatar once; the missing one is asked for once and answered 404.
  for (int uid : {10008, 10001, 10006, 10013, 10009, 10012, 10007, 10011}) {
    EXPECT_TRUE(RequestsReach(AvatarRequest(uid, "200"), 1)) << uid;
  }
  EXPECT_TRUE(RequestsReach(AvatarRequest(10014, "404"), 1));
  // 派单 lists two rooms shown in 热门 too: their avatars come from the cache.
  ASSERT_TRUE(Click("派单"));
  ASSERT_TRUE(Rows(kHotTitles.size() + 2));
  for (int uid : {10001, 10009}) EXPECT_EQ(Requests(AvatarRequest(uid, "200")), 1) << uid;
}

TEST_F(LobbyE2eTest, SelectingATabLoadsItAgainAndASlowFirstReplyLeavesTheChosenTabShown) {
  // Every room list comes 2 s late: the first tab's reply arrives after the user chose another.
  ASSERT_EQ(service_->Ctl({"delay-path", kListPath, "2000"}), 0);
  const int lists = Requests(kListPath);
  LogInToLobby();
  ASSERT_TRUE(driver().WaitForControl({kLobby, "派单"}, [](const auto& c) { return c.visible; }, "tabs"));
  ASSERT_TRUE(Click("派单"));
  ASSERT_TRUE(RequestsReach(kListPath, lists + 2));
  ASSERT_TRUE(Rows(kHotTitles.size() + 2)) << "both lists fill";
  std::vector<std::string> shown;
  for (const auto& title : Controls("room_title")) {
    if (title.visible) shown.push_back(title.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"小鹿的派单厅", "王者开黑派单"}))
      << "the page stays on the tab the user chose";
  ASSERT_EQ(service_->Ctl({"delay-path", kListPath, "0"}), 0);

  // Each selection asks again, also of a tab loaded before.
  ASSERT_TRUE(Click("热门"));
  ASSERT_TRUE(RequestsReach(kListPath, lists + 3));
  ASSERT_TRUE(Click("派单"));
  ASSERT_TRUE(RequestsReach(kListPath, lists + 4));
  ASSERT_TRUE(Rows(kHotTitles.size() + 2));

  // Every list reply is logged, written after the window took its rooms, with the owners'
  // tokens masked.
  const std::string line = "GetRuzeRazoList ---- ret 1 code 200 reply ---- {";
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Occurrences(talvo_.launcher().Output(), line) >= 4; },
                                    std::chrono::seconds(30)))
      << talvo_.launcher().Output();
  const std::string output = talvo_.launcher().Output();
  EXPECT_NE(output.find(R"("host_token":"******")"), std::string::npos);
  EXPECT_FALSE(std::regex_search(output, std::regex(R"("host_token":"[^*])")));
}

TEST_F(LobbyE2eTest, TheKeywordFilterAndTheSearchByNumber) {
  LogInToLobby();
  ASSERT_TRUE(Rows(kHotTitles.size()));
  ASSERT_TRUE(Click("派单"));
  ASSERT_TRUE(Rows(kHotTitles.size() + 2));
  const size_t listed = kHotTitles.size() + 2;

  // Any ASCII case, and the chat-room id's digits; a room of two lists once.
  ASSERT_TRUE(driver().Type({kLobby, "search_edit"}, "k"));
  EXPECT_TRUE(Shows("clear_input", true));
  EXPECT_TRUE(Shows("search_result_list", true));
  ASSERT_TRUE(Rows(listed + 1)) << "K歌大赛";
  ASSERT_TRUE(Click("clear_input"));
  EXPECT_TRUE(Shows("search_result_list", false));
  ASSERT_TRUE(Rows(listed));
  ASSERT_TRUE(driver().Type({kLobby, "search_edit"}, "5000000001"));
  ASSERT_TRUE(Rows(listed + 1)) << "小鹿的派单厅, in 热门 and 派单, once";
  ASSERT_TRUE(Click("clear_input"));
  ASSERT_TRUE(driver().Type({kLobby, "search_edit"}, "00000"));
  ASSERT_TRUE(Rows(listed + kHotTitles.size())) << "every loaded room once";
  ASSERT_TRUE(Click("clear_input"));

  // The search by number on the service.
  ASSERT_TRUE(driver().Type({kLobby, "search_edit"}, "8006"));
  ASSERT_TRUE(driver().PressKeys({kLobby, "search_edit"}, {"Return"}));
  ASSERT_TRUE(Rows(listed + 1));
  EXPECT_EQ(Texts("room_title").back(), "周末相亲派对");
  EXPECT_TRUE(Shows("no_search_result_tip", false));
  ASSERT_TRUE(Click("clear_input"));
  ASSERT_TRUE(driver().Type({kLobby, "search_edit"}, "9999"));
  ASSERT_TRUE(Click("search_icon"));
  EXPECT_TRUE(driver().WaitForText({kLobby, "no_search_result_tip"}, "没有搜索结果"));
  EXPECT_TRUE(Shows("no_search_result_tip", true));
  ASSERT_TRUE(Rows(listed));
}

TEST_F(LobbyE2eTest, EnteringRoomsAskTheServiceAndKeepThreeSecondsApart) {
  LogInToLobby();
  ASSERT_TRUE(Rows(kHotTitles.size()));
  using Clock = std::chrono::steady_clock;
  const auto three_seconds_after = [](Clock::time_point t) {
    // The rule under test is about time itself: wait until it has passed.
    return talvo_test::WaitUntil([t] { return Clock::now() >= t + std::chrono::milliseconds(3100); });
  };
  const int enters = Requests(kEnterPath);

  // An open room reaches the enter endpoint and opens the room window; within 3 s any room
  // is refused. The rule runs on the time the program handles a click, so the two clicks are
  // delivered back to back in one task on its UI thread: as two calls, or with Qt's loop turned
  // between them, the reply to the first and the room window it opens ran in between on a
  // loaded machine, for more than 3 s, and the second click was rightly let through. When each
  // reached the program is recorded and judged. The time taken after the call returns is never
  // earlier than the one the program keeps.
  std::vector<Clock::time_point> clicked;
  ASSERT_TRUE(driver().DoubleClickEach({{kLobby, "room_title", 0}, {kLobby, "room_title", 1}}, &clicked));
  auto first = Clock::now();
  ASSERT_EQ(clicked.size(), 2u);
  const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(clicked[1] - clicked[0]);
  ASSERT_LT(apart, std::chrono::milliseconds(2500)) << "the clicks were not within the rule's time";
  EXPECT_TRUE(driver().WaitForToast("你操作太频繁啦")) << "clicks " << apart.count() << " ms apart";
  ASSERT_TRUE(RequestsReach(kEnterPath, enters + 1));
  EXPECT_TRUE(driver().WaitForWindow("RuzeRazoForm"));
  EXPECT_EQ(Requests(kEnterPath), enters + 1);

  // A template the client does not open.
  ASSERT_TRUE(three_seconds_after(first));
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", 3}));  // K歌大赛
  first = Clock::now();
  EXPECT_TRUE(driver().WaitForToast("当前模板暂未开放"));
  EXPECT_EQ(Requests(kEnterPath), enters + 1);

  // The closed room of the user's 收藏 tab: the service's text, then the lobby's.
  ASSERT_TRUE(Click("收藏"));
  ASSERT_TRUE(Rows(kHotTitles.size() + 2));
  ASSERT_TRUE(three_seconds_after(first));
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", static_cast<int>(kHotTitles.size()) + 1}));
  EXPECT_TRUE(driver().WaitForToast("您收藏的房间目前还未开启哦"));
  const auto toasts = driver().Toasts();
  ASSERT_GE(toasts.size(), 2u);
  EXPECT_EQ(toasts[toasts.size() - 2], "房间未开启");
  EXPECT_EQ(Requests(kEnterPath), enters + 2);
}

TEST_F(LobbyE2eTest, TheMessageSwitchIsStoredEscapeKeepsTheLobbyAndTheBadgeStaysHidden) {
  LogInToLobby();
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Shows("msg_switch", true));
  EXPECT_TRUE(Shows("box_unread", false)) << "no unread private messages";
  // Unset, it shows off (no sound): a click turns it on, the next off.
  ASSERT_TRUE(Click("msg_switch"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return GlobalConfig().find("msg_switch=1") != std::string::npos; }))
      << GlobalConfig();
  ASSERT_TRUE(Click("msg_switch"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return GlobalConfig().find("msg_switch=0") != std::string::npos; }))
      << GlobalConfig();

  ASSERT_TRUE(driver().PressKeys({kLobby, ""}, {"Escape"}));
  ASSERT_TRUE(Click("ruzerazo_option"));
  EXPECT_TRUE(driver().Window(kLobby).has_value()) << "Escape does not close the lobby";
  ASSERT_TRUE(driver().CloseWindow(kLobby));
  EXPECT_TRUE(talvo_.WaitForExitCode(pid_, 0));
}

}  // namespace
}  // namespace lobby_e2e
