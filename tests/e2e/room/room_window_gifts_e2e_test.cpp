// The gift panel as its user drives it, in 音乐分享会 beside the room_peer clients A (the owner)
// and B and C, whom A seats: ten roses to B, one to everybody seated, another count asked in
// its dialog, each heard by the seated as 303 and charged at the catalogue's price on the screen
// and at the service; a castle beyond the balance takes nothing; a free gift still counting is
// dimmed and refused. In the blind-date room the gift goes by the charm path. And the gift
// player the program starts plays the castles others send, and ends with its room or its
// program, never with another's.
#include <json/reader.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_gifts_e2e_test {

using namespace room_window_e2e;

constexpr char kGiftPanel[] = "DaShangForm";
constexpr char kCountDialog[] = "EditDashangCountForm";
constexpr char kProgramMobile[] = "13800000001";
constexpr char kThirdMember[] = "13800000009";
constexpr int kGiftMessage = 303;
constexpr int kFreeGiftMessage = 309;
// The blind-date room, its owner (who hosts) and its hot-tab row.
constexpr char kBlindRoom[] = "100002";
constexpr char kBlindTitle[] = "心动相亲角";
constexpr int kBlindHotRow = 2;
constexpr char kBlindOwner[] = "13800000006";
// The panel's tiles: the two free gifts, then 棒棒糖, 玫瑰 (10), 爱心, 钻戒, 跑车, 城堡 (5200).
constexpr int kRoseTile = 3;
constexpr int kCastleTile = 7;

class RoomWindowGiftsE2eTest : public RoomWindowE2eTest {
 protected:
  std::string Ctl(const std::vector<std::string>& words) {
    std::string output;
    EXPECT_EQ(service_->Ctl(words, &output), 0) << output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  // A seats B on guest seat 1 and C on seat 2; the program sees both.
  void EnterAndSeat() {
    ASSERT_EQ(Ctl({"diamonds", kProgramMobile, "5000"}), "5000");
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(-1, kMusicRoomTitle, [this] {
      JoinAll({{c_, kThirdMember}, {a_, kMusicOwner}, {b_, kMember}});
    }));
    ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
    ASSERT_TRUE(RoomLoaded());
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=1 relationToken=" + b_.token));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + c_.token));
    ASSERT_TRUE(SeatName(1, b_.nickname));
    ASSERT_TRUE(SeatName(2, c_.nickname));
    ASSERT_TRUE(driver().Click({kRoom, "btn_reward"}));
    ASSERT_TRUE(driver().WaitForWindow(kGiftPanel, 15s));
    ASSERT_TRUE(driver().WaitForClickable({kGiftPanel, "btn_dashang"}));
  }
  ::testing::AssertionResult Balance(const std::string& diamonds) {
    return driver().WaitForText({kGiftPanel, "diamond_less"}, std::string("钻石余额: ") + diamonds, 20s);
  }
  ::testing::AssertionResult ChooseTile(int tile, const std::string& name) {
    const ControlRef label{kGiftPanel, "gift_name", tile, "tlb_gift"};
    if (auto shown = driver().WaitForText(label, name, 15s); !shown) return shown;
    return driver().Click({kGiftPanel, "tag_ctrl", tile, "tlb_gift"});
  }
  // The next 303 the peer hears, as its data.
  static Json::Value NextGift(Peer& p) {
    const Json::Value msg = p.peer.WaitFor("msg", 20s, [](const Json::Value& m) {
      return m["custom_type"].asInt() == kGiftMessage;
    });
    Json::Value envelope;
    Json::Reader().parse(msg["attach"].asString(), envelope);
    return envelope["data"];
  }
  // Each of `who` hears the gift of `amount` roses to `to`.
  void HeardRoses(std::initializer_list<Peer*> who, const std::string& to, const std::string& amount) {
    for (Peer* p : who) {
      const Json::Value gift = NextGift(*p);
      EXPECT_EQ(gift["gift_id"].asString(), "2") << p->nickname << ": " << gift;
      EXPECT_EQ(gift["user_token"].asString(), to) << p->nickname;
      EXPECT_EQ(gift["boss_token"].asString(), program_token_) << p->nickname;
      EXPECT_EQ(gift["amount"].asString(), amount) << p->nickname;
    }
  }

  // The gift player started for the client `client`, by the process list; 0 for none.
  static pid_t PlayerOf(pid_t client) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      std::vector<std::string> args;
      for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
      const bool player = !args.empty() && args[0].size() >= 6 && args[0].substr(args[0].size() - 6) == "/vremo";
      if (player && args.size() >= 3 && args[2] == std::to_string(client)) return std::stoi(name);
    }
    return 0;
  }
  static bool Runs(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    }
    return false;
  }

  Peer c_;
};

TEST_F(RoomWindowGiftsE2eTest, TheUserTipsTheSeatedAtTheCataloguePriceAndTheRoomHearsIt) {
  ASSERT_NO_FATAL_FAILURE(EnterAndSeat());
  ASSERT_TRUE(Balance("5000"));

  // Ten roses to B.
  ASSERT_TRUE(ChooseTile(kRoseTile, "玫瑰"));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_name"}, b_.nickname));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_number"}, "10个"));
  ASSERT_TRUE(driver().WaitForText({kGiftPanel, "current_count"}, "10个"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  HeardRoses({&b_, &c_}, b_.token, "10");
  EXPECT_TRUE(Balance("4900"));
  EXPECT_EQ(Ctl({"diamonds", kProgramMobile}), "4900");

  // One each to everybody seated.
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_name"}, "麦上所有用户"));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_number"}, "1个"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  for (Peer* p : {&b_, &c_}) {
    const Json::Value first = NextGift(*p);
    const Json::Value second = NextGift(*p);
    EXPECT_EQ(first["user_token"].asString() + " " + second["user_token"].asString(), b_.token + " " + c_.token)
        << p->nickname;
  }
  EXPECT_TRUE(Balance("4880"));

  // Another count, typed in its dialog: 25 roses to C.
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_name"}, c_.nickname));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_number"}, "其他数量"));
  ASSERT_TRUE(driver().WaitForWindow(kCountDialog, 15s));
  ASSERT_TRUE(driver().Type({kCountDialog, "edit_dashang_count"}, "25"));
  ASSERT_TRUE(driver().Click({kCountDialog, "btn_confirm"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kCountDialog, 15s));
  ASSERT_TRUE(driver().WaitForText({kGiftPanel, "current_count"}, "25个"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  HeardRoses({&b_, &c_}, c_.token, "25");
  EXPECT_TRUE(Balance("4630"));
  EXPECT_EQ(Ctl({"diamonds", kProgramMobile}), "4630");

  // A castle is beyond what is left: the service's refusal is told, nothing is taken, and the
  // next gift the room hears is the rose after it.
  ASSERT_TRUE(ChooseTile(kCastleTile, "城堡"));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_number"}, "1个"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  EXPECT_TRUE(driver().WaitForToast("钻石不足", 20s));
  EXPECT_EQ(Ctl({"diamonds", kProgramMobile}), "4630");
  EXPECT_TRUE(Balance("4630"));
  ASSERT_TRUE(ChooseTile(kRoseTile, "玫瑰"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  HeardRoses({&b_}, c_.token, "1");
  EXPECT_TRUE(Balance("4620"));
}

// The free gifts count down from the room's entry: their tiles dimmed, their time ticking; one
// still counting is refused with the five minutes' box and nothing reaches the room.
TEST_F(RoomWindowGiftsE2eTest, AFreeGiftStillCountingIsDimmedTicksAndIsNotSent) {
  ASSERT_NO_FATAL_FAILURE(EnterAndSeat());
  const auto tiles = driver().Controls({kGiftPanel, "gift_tile", -1, "tlb_gift"});
  ASSERT_GT(tiles.size(), static_cast<size_t>(kRoseTile));
  EXPECT_EQ(tiles[0].alpha, 100) << "the free gift counting";
  EXPECT_FALSE(tiles[0].data_id.empty()) << "a tile is known by its gift's id";
  EXPECT_EQ(tiles[kRoseTile].alpha, 255);
  EXPECT_EQ(tiles[kRoseTile].data_id, "2");
  const ControlRef price{kGiftPanel, "gift_price", 0, "tlb_gift"};
  std::string first;
  ASSERT_TRUE(driver().WaitForControl(price, [&](const ControlInfo& c) {
    first = c.text;
    return c.visible && c.text.size() == 5 && c.text.rfind("04:", 0) == 0;
  }, "minutes and seconds left", 15s));
  EXPECT_TRUE(driver().WaitForControl(price, [&](const ControlInfo& c) { return c.text != first && c.text < first; },
                                      "the countdown ticking", 15s));

  ASSERT_TRUE(driver().Click({kGiftPanel, "tag_ctrl", 0, "tlb_gift"}));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  ASSERT_TRUE(driver().WaitForMsgBox("每满5分钟就可以发送免费礼物，还在倒计时中！", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  // The next gift the room hears is the rose sent after it.
  ASSERT_TRUE(ChooseTile(kRoseTile, "玫瑰"));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_name"}, b_.nickname));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  const Json::Value next = b_.peer.WaitFor("msg", 20s, [](const Json::Value& m) {
    return m["custom_type"].asInt() == kGiftMessage || m["custom_type"].asInt() == kFreeGiftMessage;
  });
  EXPECT_EQ(next["custom_type"].asInt(), kGiftMessage) << next;
  EXPECT_TRUE(Balance("4990"));
}

// In a blind-date room the gift goes by the charm path (the money path failing meanwhile) and
// adds to the receiver's seat charm.
TEST_F(RoomWindowGiftsE2eTest, InABlindDateRoomTheGiftGoesByTheCharmPathAndAddsToTheSeatsCharm) {
  ASSERT_EQ(Ctl({"diamonds", kProgramMobile, "5000"}), "5000");
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kBlindHotRow, kBlindTitle, [this] {
    ASSERT_NO_FATAL_FAILURE(JoinAll({{a_, kBlindOwner, kBlindRoom}, {b_, kThirdMember, kBlindRoom}}));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=0 relationToken=" + b_.token));
  ASSERT_TRUE(SeatName(0, b_.nickname));
  ASSERT_EQ(Ctl({"fail-path", "/v1/chat/reward/money", "100"}), "ok");

  ASSERT_TRUE(driver().Click({kRoom, "btn_reward"}));
  ASSERT_TRUE(driver().WaitForWindow(kGiftPanel, 15s));
  ASSERT_TRUE(ChooseTile(kRoseTile, "玫瑰"));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_name"}, b_.nickname));
  ASSERT_TRUE(driver().SelectItem({kGiftPanel, "guest_number"}, "10个"));
  ASSERT_TRUE(driver().Click({kGiftPanel, "btn_dashang"}));
  HeardRoses({&b_}, b_.token, "10");
  EXPECT_TRUE(Balance("4900"));
  EXPECT_TRUE(ShowsBelow("seat_view_0", "charm_value", [](const ControlInfo& c) { return c.visible && c.text == "100"; },
                         "B's seat charm"));
  EXPECT_EQ(Ctl({"fail-path", "/v1/chat/reward/money", "0"}), "ok");
}

// The gift player the program starts plays what the room's gifts bring: a castle A sends B,
// whose animation the program has not downloaded yet, is fetched and then played; the next one
// comes from the download cache. Each is received and played once by the program's own vremo.
// With the player gone (killed), the next castle waits for a player started after it came,
// which plays it once.
TEST_F(RoomWindowGiftsE2eTest, TheProgramsPlayerPlaysAGiftsAnimationFetchedFirstThenFromTheCache) {
  const std::filesystem::path player_log = service_->data_dir() / "giftplayer.log";
  std::filesystem::remove(player_log);
  talvo_.launcher().SetEnv("TALVO_GIFTPLAYER_LOG", player_log.string());
  ASSERT_EQ(Ctl({"diamonds", kMusicOwner, "20000"}), "20000");
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  // The player's starts and its lines for the castle, in order.
  auto sequence = [&](std::initializer_list<const char*> kept) {
    std::vector<std::string> seen;
    std::istringstream lines(talvo_test::ReadFile(player_log));
    for (std::string line; std::getline(lines, line);) {
      Json::Value record;
      if (!Json::Reader().parse(line, record)) continue;
      const std::string event = record["event"].asString();
      if (event != "started" && record["id"].asString() != "6") continue;
      if (std::find(kept.begin(), kept.end(), event) != kept.end()) seen.push_back(event);
    }
    return seen;
  };
  auto events = [&](const char* event) { return static_cast<int>(sequence({event}).size()); };
  auto give_castle = [&] {
    a_.peer.Send("gift " + b_.token + " 6 0 1");
    const Json::Value reply = a_.peer.WaitFor("gift_reply");
    ASSERT_TRUE(reply["ok"].asBool()) << a_.peer.Transcript();
  };
  ASSERT_NO_FATAL_FAILURE(give_castle());
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return events("played") == 1; }, 60s))
      << talvo_test::ReadFile(player_log) << talvo_.launcher().Output();
  ASSERT_NO_FATAL_FAILURE(give_castle());
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return events("played") == 2; }, 60s)) << talvo_test::ReadFile(player_log);
  EXPECT_EQ(events("received"), 2);
  EXPECT_EQ(events("started"), 1) << "one player for the room";
  EXPECT_EQ(events("rejected"), 0) << talvo_test::ReadFile(player_log);

  // The player killed; the castle sent then waits in the program until a player runs again.
  const std::optional<pid_t> program = driver().Pid();
  ASSERT_TRUE(program.has_value());
  pid_t first = 0;
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return (first = PlayerOf(*program)) > 0; }, 20s));
  ASSERT_EQ(::kill(first, SIGKILL), 0);
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return !Runs(first); }, 10s));
  ASSERT_NO_FATAL_FAILURE(give_castle());
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return events("played") == 3; }, 60s))
      << talvo_test::ReadFile(player_log) << talvo_.launcher().Output();
  EXPECT_EQ(sequence({"started", "received", "played"}),
            (std::vector<std::string>{"started", "received", "played", "received", "played", "started", "received",
                                      "played"}))
      << talvo_test::ReadFile(player_log);
  const pid_t late = PlayerOf(*program);
  EXPECT_GT(late, 0);
  EXPECT_NE(late, first);
  EXPECT_EQ(events("rejected"), 0) << talvo_test::ReadFile(player_log);
}

// Each room window has its own player: the program's ends when its user leaves the room, or
// soon after the program is killed, while B's goes on.
TEST_F(RoomWindowGiftsE2eTest, TheProgramsPlayerEndsWithItsRoomAndNoOtherPlayerDoes) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  const std::optional<pid_t> program = driver().Pid();
  ASSERT_TRUE(program.has_value());
  pid_t mine = 0, peers = 0;
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return (mine = PlayerOf(*program)) > 0; }, 20s)) << "the program's player";
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return (peers = PlayerOf(b_.peer.pid())) > 0; }, 20s)) << "B's player";

  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow(kQuitBox, 15s));
  ASSERT_TRUE(driver().Click({kQuitBox, "btn_yes"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kRoom, 30s));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Runs(mine); }, 20s)) << "the program's player outlived its room";
  EXPECT_TRUE(Runs(peers)) << "B's player ended with another's room";
  EXPECT_EQ(PlayerOf(b_.peer.pid()), peers);
}

TEST_F(RoomWindowGiftsE2eTest, TheProgramsPlayerEndsSoonAfterItsProgramIsKilled) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  const std::optional<pid_t> program = driver().Pid();
  ASSERT_TRUE(program.has_value());
  pid_t mine = 0, peers = 0;
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return (mine = PlayerOf(*program)) > 0; }, 20s)) << "the program's player";
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return (peers = PlayerOf(b_.peer.pid())) > 0; }, 20s)) << "B's player";
  ASSERT_EQ(::kill(*program, SIGKILL), 0);
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Runs(mine); }, 10s));
  // It looks for its program twice a second (the player's own test holds it to two seconds);
  // the bound here leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 5s) << "the player outlived its program";
  EXPECT_TRUE(Runs(peers));
}

}  // namespace room_window_gifts_e2e_test
