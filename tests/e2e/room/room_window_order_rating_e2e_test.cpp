// A boss rates his order end to end. B, a room_peer, hosts his dispatch room and runs an order;
// he puts the program's user on the boss seat, and the room hears the order message naming the
// order. The program's user leaves the seat from his card: his own window asks for his rating;
// three stars and a comment are stored once under the order's id, and the dialog closes.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_order_rating_e2e_test {

using namespace room_window_e2e;

constexpr char kBossRoomHost[] = "13800000009";  // owner of 100005
constexpr char kBossRoom[] = "100005";
constexpr char kBossRoomTitle[] = "王者开黑派单";
constexpr char kRatingDialog[] = "ScoreOrderForm";
constexpr char kCard[] = "UserProfileForm";

class RoomWindowOrderRatingE2eTest : public RoomWindowE2eTest {
 protected:
  // Logs in and enters the room from the hot tab, wherever its row is now.
  void EnterRoomTitled(const std::string& title) {
    LogInToLobby();
    ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size()));
    int row = -1;
    ASSERT_TRUE(talvo_test::WaitUntil([&] {
      const auto titles = driver().Controls({lobby_e2e::kLobby, "room_title"});
      for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].text == title) row = static_cast<int>(i);
      }
      return row >= 0;
    }, 20s)) << title;
    ASSERT_TRUE(driver().DoubleClick({lobby_e2e::kLobby, "room_title", row}));
    ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  }
  // The running order of the room hosted by `host`, from the operator's list ("" for none).
  static std::string RunningOrder(const std::string& host) {
    std::string out;
    EXPECT_EQ(service_->Ctl({"dispatch-orders", kBossRoom}, &out), 0) << out;
    std::istringstream lines(out);
    std::string running;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string id, room, host_token;
      int is_running = 0;
      if (in >> id >> room >> host_token >> is_running && host_token == host && is_running) running = id;
    }
    return running;
  }
  static std::vector<std::string> Ratings() {
    std::string out;
    EXPECT_EQ(service_->Ctl({"order-ratings", kBossRoom}, &out), 0) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line != "none") lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(RoomWindowOrderRatingE2eTest, TheBossLeavingTheBossSeatRatesHisOrderOnce) {
  ASSERT_NO_FATAL_FAILURE(Join(b_, kBossRoomHost, kBossRoom));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "13 relationToken=" + b_.token));
  ASSERT_NO_FATAL_FAILURE(EnterRoomTitled(kBossRoomTitle));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());

  // B's order runs.
  b_.peer.Send("order click");
  b_.peer.Send("order start 0 1 - -");
  std::string order;
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return !(order = RunningOrder(b_.token)).empty(); }, 30s))
      << b_.peer.Transcript();

  // The program's user on the boss seat: the room's order message reaches his window.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "07 seatType=4 relationIndex=0 relationToken=" + program_token_));
  ASSERT_TRUE(RowText("msg_list_all", "坐上了老板位"));
  EXPECT_FALSE(driver().Window(kRatingDialog).has_value()) << "nothing to rate while he sits";

  // He leaves the seat from his card: his window asks for the rating.
  ASSERT_TRUE(driver().Click({kRoom, "seat_view_0"}));
  ASSERT_TRUE(driver().WaitForWindow(kCard, 15s));
  ASSERT_TRUE(driver().WaitForVisible({kCard, "xiamai"}, true, 15s));
  ASSERT_TRUE(driver().Click({kCard, "xiamai"}));
  ASSERT_TRUE(driver().WaitForWindow(kRatingDialog, 20s));
  EXPECT_TRUE(driver().WaitForControl({kRatingDialog, "score_5"}, [](const ControlInfo& c) { return c.checked; },
                                      "five stars at first", 15s));

  // Three stars (the third was lit: a click on it still chooses it) and a comment.
  ASSERT_TRUE(driver().Click({kRatingDialog, "score_3"}));
  EXPECT_TRUE(driver().WaitForControl({kRatingDialog, "score_4"}, [](const ControlInfo& c) { return !c.checked; },
                                      "the fourth star out", 15s));
  EXPECT_TRUE(driver().Control({kRatingDialog, "score_3"})->checked);
  ASSERT_TRUE(driver().Click({kRatingDialog, "want_comment"}));
  ASSERT_TRUE(driver().WaitForVisible({kRatingDialog, "edit_comment"}, true, 15s));
  ASSERT_TRUE(driver().Type({kRatingDialog, "edit_comment"}, "大神很给力"));
  ASSERT_TRUE(driver().Click({kRatingDialog, "btn_confirm"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kRatingDialog, 20s)) << "closed once accepted";
  const std::vector<std::string> stored{order + " " + kBossRoom + " " + program_token_ + " 3 大神很给力"};
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Ratings() == stored; }, 20s));
  EXPECT_EQ(Ratings(), stored) << "stored once";
}

}  // namespace room_window_order_rating_e2e_test
