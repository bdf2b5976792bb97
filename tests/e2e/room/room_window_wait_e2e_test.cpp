// The wait lists of the program's room window in each of the four templates, beside the room_peer
// clients B and C: their requests land in the list the template and the request choose, under a
// tab head counting its rows; asking again moves B to the end. Where the program's user may
// host (the dispatch room he owns, the radio room he is admin of) he takes the host seat and
// acts: accepts B with his row (B seated in every window, B hears the 301), refuses C with his,
// mutes B's seat from B's card and, in the dispatch room, his chat (elsewhere the card offers
// no chat mute to a seated member), takes him down, then toggles the freed seat's voice and
// locks it from its menu. Elsewhere the rows offer him nothing. In the radio room a seat is asked
// for only with the seated host's guard seat of its level, so there he hosts first.
#include <ostream>
#include <string>
#include <vector>

#include <json/reader.h>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_wait_e2e_test {

using namespace room_window_e2e;

constexpr char kCard[] = "UserProfileForm";
constexpr char kCloseVoice[] = "封闭该座位声音";
constexpr char kOpenVoice[] = "打开该座位声音";
constexpr char kMale[] = "13800000013";    // 麦霸, gender "1"
constexpr char kFemale[] = "13800000010";  // 丘比特, gender "2"

// A wait list of the window: its list box and its tab head.
struct WaitTab {
  const char* list;
  const char* head;
};
constexpr WaitTab kFirst{"wait_list", "opt_wait_1"};
constexpr WaitTab kSecond{"wait_list1", "opt_wait_2"};
constexpr WaitTab kThird{"wait_list2", "opt_wait_3"};

struct WaitCase {
  const char* name;
  const char* room_id;
  int hot_row;  // -1: 音乐分享会 through the 交友 tab
  const char* title;
  bool hosts;   // the program's user owns or administers the room
  // B asks with `b_first`, C with `c_type`; B asks again with `b_again`.
  const char* b_first;
  const char* c_type;
  const char* b_again;
  WaitTab b_tab, c_tab, again_tab;
  const char* b_title;  // the tab heads once the first two asked
  const char* c_title;
  // After B asked again: his first tab's head, and the head of the tab he is in then.
  const char* b_left_title;
  const char* again_title;
  bool card_mutes_seated_chat;  // the card offers to mute a seated member's chat (dispatch only)
  // Asking for a seat needs a guard seat of that level for the seated host (radio only): the
  // program's user hosts first, and B and C hold the levels they ask for.
  bool asks_need_guard;
};

const WaitCase kCases[] = {
    {"dispatch", "100001", 1, "小鹿的派单厅", true, "4", "5", "5", kFirst, kSecond, kSecond, "老板列表(1)",
     "大神列表(1)", "老板列表", "大神列表(2)", true, false},
    {"blind_date", "100002", 2, "心动相亲角", false, "6", "7", "6", kFirst, kSecond, kFirst, "男神列表(1)",
     "女神列表(1)", "男神列表(1)", "男神列表(1)", false, false},
    {"plain", kMusicRoomId, -1, kMusicRoomTitle, false, "0", "0", "0", kFirst, kFirst, kFirst, "用户列表(2)",
     "用户列表(2)", "用户列表(2)", "用户列表(2)", false, false},
    {"radio", "100004", 0, "晚安电台", true, "1", "3", "3", kFirst, kThird, kThird, "黄金守护(1)", "青铜守护(1)",
     "黄金守护", "青铜守护(2)", false, true},
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class RoomWindowWaitE2eTest : public RoomWindowE2eTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  // Until every peer's window satisfies `wanted`.
  void PeersSee(const std::string& what, const RoomPeer::Predicate& wanted) {
    for (Peer* p : {&b_, &c_}) {
      const Json::Value state =
          p->peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); });
      EXPECT_TRUE(wanted(state)) << what << " at " << p->nickname << "\n" << p->peer.Transcript();
    }
  }
  // The row's place in its list as the window lays it out (the tab shown first).
  int RowTop(const WaitTab& tab, const std::string& token) {
    const auto row = driver().Control(ControlRef{kRoom, token, -1, tab.list});
    return row && row->visible ? row->rect.y : -1;
  }
  ::testing::AssertionResult ShowTab(const WaitTab& tab) { return driver().Click({kRoom, tab.head}); }
  // B's card from his seat, and one of its actions clicked; the card closes after it.
  void CardAction(int seat, const std::string& action) {
    ASSERT_TRUE(driver().Click({kRoom, "seat_view_" + std::to_string(seat)}));
    ASSERT_TRUE(driver().WaitForWindow(kCard, 15s));
    ASSERT_TRUE(driver().WaitForVisible({kCard, action}, true, 15s)) << action;
    ASSERT_TRUE(driver().Click({kCard, action}));
    ASSERT_TRUE(driver().WaitForWindowGone(kCard, 15s)) << action;
  }
  void SeatMenu(int seat, const std::string& item) {
    ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_" + std::to_string(seat)}));
    ASSERT_TRUE(driver().PickMenuItem(item, 15s)) << item;
  }
  // The next 301 user notice the peer received, with its "command".
  static std::string NextNoticeCommand(Peer& to) {
    const Json::Value msg = to.peer.WaitFor("msg", [](const Json::Value& m) { return m["custom_type"].asInt() == 301; });
    Json::Value envelope;
    if (msg.isNull() || !Json::Reader().parse(msg["attach"].asString(), envelope)) return "";
    return envelope["data"]["command"].asString();
  }

  // The host seat, with a click on it.
  void TakeHostSeat() {
    ASSERT_TRUE(driver().Click({kRoom, "seat_view_master"}));
    PeersSee("the program's user hosts",
             [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == program_token_; });
  }

  // The program's user's guard seat of the level a seat type asks for (one level per holder).
  void HoldGuardSeat(const char* mobile, const std::string& seat_type) {
    const char* level = seat_type == "1" ? "gold" : seat_type == "2" ? "silver" : "bronze";
    ASSERT_EQ(service_->Ctl({"guard-seat", talvo_test::ServiceFixture::kDemoMobile, mobile, level, "30"}), 0)
        << mobile << " " << level;
  }

  // C is the fixture's second peer, so that the program's token is learned past both.
  Peer& c_ = a_;
};

TEST_P(RoomWindowWaitE2eTest, RequestsLandInTheirTabAndTheHostActsOnThem) {
  const WaitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(c.hot_row, c.title, [&] {
    JoinAll({{b_, kMale, c.room_id}, {c_, kFemale, c.room_id}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  if (c.asks_need_guard) {
    ASSERT_NO_FATAL_FAILURE(TakeHostSeat());
    ASSERT_NO_FATAL_FAILURE(HoldGuardSeat(kMale, c.b_first));
    ASSERT_NO_FATAL_FAILURE(HoldGuardSeat(kFemale, c.c_type));
  }

  // The requests, each in its tab under a counting head.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, std::string("01 seatType=") + c.b_first));
  ASSERT_NO_FATAL_FAILURE(Accepted(c_, std::string("01 seatType=") + c.c_type));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Listed(c.b_tab.list, b_.token); })) << "B's row";
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Listed(c.c_tab.list, c_.token); })) << "C's row";
  EXPECT_TRUE(driver().WaitForText({kRoom, c.b_tab.head}, c.b_title));
  EXPECT_TRUE(driver().WaitForText({kRoom, c.c_tab.head}, c.c_title));

  // B asks again: his old row goes, the new one ends its list.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "02"));
  if (c.asks_need_guard) ASSERT_NO_FATAL_FAILURE(HoldGuardSeat(kMale, c.b_again));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, std::string("01 seatType=") + c.b_again));
  EXPECT_TRUE(driver().WaitForText({kRoom, c.b_tab.head}, c.b_left_title));
  EXPECT_TRUE(driver().WaitForText({kRoom, c.again_tab.head}, c.again_title));
  ASSERT_TRUE(ShowTab(c.again_tab));
  const int others = std::string(c.again_tab.list) == c.c_tab.list ? 1 : 0;
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    const int b = RowTop(c.again_tab, b_.token);
    return driver().Controls(ControlRef{kRoom, "iv_avatar", -1, c.again_tab.list}).size() == 1u + others &&
           b >= 0 && (others == 0 || b > RowTop(c.again_tab, c_.token));
  })) << "B's one row last of " << c.again_tab.list;

  if (!c.hosts) {
    // Not the host: the rows offer neither accept nor refusal.
    for (const char* button : {"shangmai", "kick_out"}) {
      EXPECT_TRUE(driver().WaitForVisible(ControlRef{kRoom, button, -1, b_.token}, false)) << button;
    }
    return;
  }

  if (!c.asks_need_guard) ASSERT_NO_FATAL_FAILURE(TakeHostSeat());

  // Accepted with his row: seated in every window, told by the 301.
  ASSERT_TRUE(ShowTab(c.again_tab));
  ASSERT_TRUE(ClickShown("shangmai", b_.token));
  PeersSee("B seated", [&](const Json::Value& s) { return GuestSeatOf(s, b_.token) >= 0 && !WaitsIn(s, b_.token); });
  const int seat = GuestSeatOf(b_.peer.State(), b_.token);
  ASSERT_GE(seat, 0);
  EXPECT_TRUE(SeatName(seat, b_.nickname));
  EXPECT_EQ(NextNoticeCommand(b_), "2") << b_.peer.Transcript();
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed(c.again_tab.list, b_.token); })) << "B's wait row stayed";

  // C refused with his row: off every list, on no seat.
  ASSERT_TRUE(ShowTab(c.c_tab));
  ASSERT_TRUE(ClickShown("kick_out", c_.token));
  PeersSee("C refused", [&](const Json::Value& s) { return !WaitsIn(s, c_.token) && GuestSeatOf(s, c_.token) < 0; });
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Listed(c.c_tab.list, c_.token); })) << "C's wait row stayed";
  EXPECT_TRUE(driver().WaitForText({kRoom, c.c_tab.head}, std::string(c.c_title).substr(0, std::string(c.c_title).find('('))));

  // From B's card: his seat muted; his chat muted only where a seated member's may be.
  ASSERT_NO_FATAL_FAILURE(CardAction(seat, "mute_voice"));
  PeersSee("B's seat muted", [&](const Json::Value& s) { return Guest(s, seat)["host_muted"].asBool(); });
  if (c.card_mutes_seated_chat) {
    ASSERT_NO_FATAL_FAILURE(CardAction(seat, "mute_words"));
    const Json::Value heard = b_.peer.WaitFor("command", [](const Json::Value& e) { return e["cmd"].asString() == "16"; });
    EXPECT_FALSE(heard.isNull()) << b_.peer.Transcript();
  } else {
    ASSERT_TRUE(driver().Click({kRoom, "seat_view_" + std::to_string(seat)}));
    ASSERT_TRUE(driver().WaitForVisible({kCard, "let_down_seat"}, true, 15s));
    const auto words = driver().Control({kCard, "mute_words"});
    EXPECT_TRUE(!words || !words->visible) << "a seated member's chat mute offered";
    ASSERT_TRUE(driver().CloseWindow(kCard));
    ASSERT_TRUE(driver().WaitForWindowGone(kCard, 15s));
  }
  ASSERT_NO_FATAL_FAILURE(CardAction(seat, "let_down_seat"));
  PeersSee("B taken down", [&](const Json::Value& s) { return GuestSeatOf(s, b_.token) < 0; });
  EXPECT_TRUE(SeatName(seat, ""));

  // The freed seat's menu: its voice item says what it does (the seat may keep the mute it had
  // with B), twice, each time the other way round; then the seat itself is closed.
  std::string said;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_" + std::to_string(seat)}));
    ASSERT_TRUE(driver().WaitForWindow("CMenuWnd"));
    const auto text = driver().Control({"CMenuWnd", "mute_text"});
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(text->text == kCloseVoice || text->text == kOpenVoice) << text->text;
    EXPECT_NE(text->text, said) << "the item did not follow the seat";
    said = text->text;
    ASSERT_TRUE(driver().PickMenuItem("mute", 15s));
    const bool muted = said == kCloseVoice;
    PeersSee(said, [&](const Json::Value& s) { return Guest(s, seat)["host_muted"].asBool() == muted; });
    // The peers hearing it does not mean the program has: its menu follows its own seat, whose
    // mask shows once the program has the change.
    ASSERT_TRUE(driver().WaitForVisible(ControlRef{kRoom, "mask", -1, "seat_view_" + std::to_string(seat)}, muted, 15s))
        << "the program's seat after " << said;
  }
  ASSERT_NO_FATAL_FAILURE(SeatMenu(seat, "lock"));
  PeersSee("the seat locked", [&](const Json::Value& s) { return Guest(s, seat)["state"].asInt() == 2; });
}

INSTANTIATE_TEST_SUITE_P(Templates, RoomWindowWaitE2eTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace room_window_wait_e2e_test
