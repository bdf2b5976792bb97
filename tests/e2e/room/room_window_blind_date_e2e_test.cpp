// The blind-date room end to end: the room's owner A (a room_peer) hosts and seats four guests,
// three room_peer clients and the program's user (a woman, driven through the test driver), and
// runs a whole round: the section bar, the start button's rule, the select countdown (a late
// joiner counts from the service's "surplusTime"), locked empty seats and own-gender frames,
// picks and a cancelled pick, publishing each seat (heart, rows, the match window that Escape
// does not close and that goes by itself after 4 s), and the reset back to prepare. Then the
// round charm from gifts: seats show it with the king and queen tags, and a late joiner loads
// the same. And the host's seats through a guest's link renewal and the room-state refreshes
// of the publish section.
#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_blind_date_e2e_test {

using namespace room_window_e2e;

constexpr char kBlindRoomId[] = "100002";
constexpr char kBlindRoomTitle[] = "心动相亲角";
constexpr int kBlindRoomHotRow = 2;
constexpr char kOwner[] = "13800000006";      // 月老, a man
constexpr char kMan1[] = "13800000009";       // 开黑队长
constexpr char kWoman[] = "13800000011";      // 小音符
constexpr char kMan2[] = "13800000013";       // 麦霸
constexpr char kLateWoman[] = "13800000014";  // 新来的
constexpr char kProgramNickname[] = "小鹿主持";  // a woman
constexpr char kMatchWindow[] = "BlindDateSuccForm";
constexpr char kUnselectFrame[] = "audio_chat_room_seat_unselect.png";
constexpr char kShutSeat[] = "audio_chat_room_shut_seat.png";
constexpr char kPlainSeat[] = "audio_chat_room_seat.png";
constexpr char kRose[] = "2";      // 10 diamonds
constexpr char kLollipop[] = "1";  // 1 diamond
constexpr int kMan1Seat = 0, kMan2Seat = 1, kProgramSeat = 2, kWomanSeat = 3;

class RoomWindowBlindDateE2eTest : public RoomWindowE2eTest {
 protected:
  static const Json::Value& Guest(const Json::Value& state, int index) { return state["seats"][index + 1]; }

  // A hosting, the three peers in the room, then the program from the lobby.
  void EnterBlindRoom() {
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kBlindRoomHotRow, kBlindRoomTitle, [this] {
      ASSERT_NO_FATAL_FAILURE(JoinAll({{a_, kOwner, kBlindRoomId},
                                       {b_, kMan1, kBlindRoomId},
                                       {c_, kWoman, kBlindRoomId},
                                       {d_, kMan2, kBlindRoomId}}));
      ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
    }));
    const Json::Value in = b_.peer.WaitFor("member_in", 20s, [&](const Json::Value& e) {
      const std::string who = e["operator"].asString();
      return who != a_.token && who != b_.token && who != c_.token && who != d_.token;
    });
    ASSERT_FALSE(in.isNull()) << b_.peer.Transcript();
    program_token_ = in["operator"].asString();
    ASSERT_TRUE(RoomLoaded());
  }
  void SeatEveryone() {
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=0 relationToken=" + b_.token));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=1 relationToken=" + d_.token));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + program_token_));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=3 relationToken=" + c_.token));
    ASSERT_TRUE(SeatName(kProgramSeat, kProgramNickname));
  }
  // Until the peer's window satisfies `wanted`.
  static ::testing::AssertionResult Sees(Peer& p, const char* what, const RoomPeer::Predicate& wanted,
                                         Json::Value* state = nullptr) {
    const Json::Value last =
        p.peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); }, 20s);
    if (state) *state = last;
    if (wanted(last)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " at " << p.nickname << "\n" << last;
  }
  // The seconds of a countdown text "MM:SS", or -1.
  static int CountdownSeconds(const std::string& text) {
    int minutes = 0, seconds = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d%c", &minutes, &seconds, &tail) != 2 || seconds > 59) return -1;
    return minutes * 60 + seconds;
  }
  ::testing::AssertionResult Text(const std::string& name, const std::string& text) {
    return driver().WaitForText({kRoom, name}, text, 10s);
  }
  // A blind-date row of the "all" list whose label shows the text.
  ::testing::AssertionResult BlindDateRow(const std::string& label, const std::string& text) {
    return ShowsBelow("msg_list_all", label, [&](const ControlInfo& c) { return c.visible && c.text == text; },
                      label + " \"" + text + "\"");
  }
  void Give(const std::string& to, const char* gift) {
    a_.peer.Send(std::string("gift ") + to + " " + gift + " 0 1");
    const Json::Value reply = a_.peer.WaitFor("gift_reply");
    ASSERT_FALSE(reply.isNull()) << a_.peer.Transcript();
    ASSERT_TRUE(reply["ok"].asBool()) << reply;
  }
  // The program's seat shows the charm and the crown (or none).
  ::testing::AssertionResult SeatCharm(int seat, const std::string& charm, bool crown) {
    const std::string within = "seat_view_" + std::to_string(seat);
    if (auto shown = ShowsBelow(within, "charm_value", [&](const ControlInfo& c) { return c.visible && c.text == charm; },
                                "charm " + charm);
        !shown) {
      return shown;
    }
    return driver().WaitForVisible({kRoom, "king", -1, within}, crown, 10s);
  }

  Peer c_, d_, e_;
};

TEST_F(RoomWindowBlindDateE2eTest, AHostRunsAWholeRoundWithFourGuests) {
  ASSERT_NO_FATAL_FAILURE(EnterBlindRoom());

  // Prepare: the bar, and A's start button only once a man and a woman are seated.
  EXPECT_TRUE(Text("lb_section_first", "———————准备环节"));
  EXPECT_TRUE(Sees(a_, "start disabled", [](const Json::Value& s) { return !s["start_enabled"].asBool(); }));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=0 relationToken=" + b_.token));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=1 relationToken=" + d_.token));
  EXPECT_TRUE(Sees(a_, "two men only", [&](const Json::Value& s) {
    return Guest(s, kMan2Seat)["token"].asString() == d_.token && !s["start_enabled"].asBool();
  }));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + program_token_));
  EXPECT_TRUE(Sees(a_, "start enabled with a woman", [](const Json::Value& s) { return s["start_enabled"].asBool(); }));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=3 relationToken=" + c_.token));
  ASSERT_TRUE(SeatName(kProgramSeat, kProgramNickname));

  // Select: the countdown runs in every window; empty seats are locked; the program's user (a
  // woman) and C see the women's seats framed as not selectable.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "19"));
  EXPECT_TRUE(Text("lb_section_second", "——-----心动选择"));
  // It counts down from 05:00: one value below it, then a lower one (each second shows only
  // for a second: under load a poll may miss any one of them).
  int first_seconds = 0;
  EXPECT_TRUE(driver().WaitForControl({kRoom, "lb_select_timer"}, [&](const ControlInfo& c) {
    first_seconds = CountdownSeconds(c.text);
    return c.visible && first_seconds > 0 && first_seconds < 300;
  }, "a countdown below 05:00"));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "lb_select_timer"}, [&](const ControlInfo& c) {
    const int seconds = CountdownSeconds(c.text);
    return c.visible && seconds > 0 && seconds < first_seconds;
  }, "the countdown ticking on"));
  EXPECT_TRUE(Sees(b_, "empty seats locked", [](const Json::Value& s) {
    for (int seat : {4, 5, 6, 7}) {
      if (Guest(s, seat)["state"].asInt() != 2) return false;
    }
    return s["section"].asInt() == 1;
  }));
  EXPECT_TRUE(Sees(c_, "the women's seats framed", [](const Json::Value& s) {
    for (int seat = 0; seat < 8; ++seat) {
      const bool woman = seat == 2 || seat == 3 || seat == 6 || seat == 7;
      if ((Guest(s, seat)["select_frame"].asString() == kUnselectFrame) != woman) return false;
    }
    return true;
  }));
  // A late joiner counts from what the service says is left, not from 05:00.
  ASSERT_NO_FATAL_FAILURE(Join(e_, kLateWoman, kBlindRoomId));
  Json::Value late;
  EXPECT_TRUE(Sees(e_, "a running countdown", [](const Json::Value& s) {
    return s["section"].asInt() == 1 && s["countdown"].asInt() > 0;
  }, &late));
  // He came after the program's window showed a value below its first one: below that too.
  EXPECT_LT(late["countdown"].asInt(), first_seconds) << late;

  // Picks: the program's user clicks B's seat; B picks her; D picks C, cancels and picks again.
  ASSERT_TRUE(driver().Click({kRoom, "seat", -1, "seat_view_0"}));
  EXPECT_TRUE(Sees(a_, "her pick", [](const Json::Value& s) {
    return Guest(s, kProgramSeat)["selected_index"].asInt() == kMan1Seat;
  }));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "20 seatIndex=0 relationIndex=2 relationToken=" + program_token_));
  ASSERT_NO_FATAL_FAILURE(Accepted(d_, "20 seatIndex=1 relationIndex=3 relationToken=" + c_.token));
  ASSERT_NO_FATAL_FAILURE(Accepted(d_, "21 seatIndex=1 relationIndex=3 relationToken=" + c_.token));
  ASSERT_NO_FATAL_FAILURE(Accepted(d_, "20 seatIndex=1 relationIndex=3 relationToken=" + c_.token));

  // Publish: the countdown goes, empty seats are shut, the host's publish buttons show.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "22"));
  EXPECT_TRUE(Text("lb_section_third", "-----——公布心动———————"));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "lb_select_timer"}, false, 10s));
  EXPECT_TRUE(Sees(a_, "shut empty seats, publish buttons", [](const Json::Value& s) {
    return Guest(s, 5)["picture"].asString() == kShutSeat && Guest(s, kMan1Seat)["publish_visible"].asBool();
  }));

  // B and the program's user chose each other: a heart from seat 0 to 2, a row, and the match
  // window with both, which Escape does not close and which goes by itself 4 s after.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "24 relationIndex=0 relationToken=" + b_.token));
  // The window closes by itself some 4 s after it shows: its names are read first, as it
  // shows, then Escape. Once Escape was pressed well before the 4 s, the window lasting 3 s
  // says Escape did not close it; on a loaded machine the reads may take most of that time,
  // and an Escape that finds the window gone by itself checks nothing.
  ASSERT_TRUE(driver().WaitForWindow(kMatchWindow, 10s));
  const auto shown_at = std::chrono::steady_clock::now();
  EXPECT_TRUE(driver().WaitForText({kMatchWindow, "nick_1"}, b_.nickname));
  EXPECT_TRUE(driver().WaitForText({kMatchWindow, "nick_2"}, kProgramNickname));
  const bool escaped = driver().PressKeys({kMatchWindow, ""}, {"Escape"});
  const auto escaped_after = std::chrono::steady_clock::now() - shown_at;
  EXPECT_TRUE(driver().WaitForWindowGone(kMatchWindow, 15s));
  const auto lasted = std::chrono::steady_clock::now() - shown_at;
  EXPECT_GE(lasted, 3s) << "the match window went early";
  if (!escaped || escaped_after >= 2s) {
    GTEST_LOG_(WARNING) << "Escape reached the match window late or not at all; its check is weak";
  }
  EXPECT_TRUE(BlindDateRow("Label1", "恭喜"));
  EXPECT_TRUE(BlindDateRow("Label5", "牵手成功"));
  const Json::Value heart = e_.peer.WaitFor("heart_animation", 10s);
  ASSERT_FALSE(heart.isNull()) << e_.peer.Transcript();
  EXPECT_EQ(heart["from"].asInt(), kMan1Seat);
  EXPECT_EQ(heart["to"].asInt(), kProgramSeat);

  // D chose C, who chose nobody: a row each, no match window.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "24 relationIndex=1 relationToken=" + d_.token));
  EXPECT_TRUE(BlindDateRow("Label2", "的心动对象为"));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "24 relationIndex=3 relationToken=" + c_.token));
  EXPECT_TRUE(BlindDateRow("Label2", "未选择心动对象"));
  EXPECT_FALSE(driver().Window(kMatchWindow).has_value());

  // The host resets: the round charm, then "18" brings every window back to prepare.
  a_.peer.Send("reset_round");
  EXPECT_TRUE(Text("lb_section_second", "----------心动选择"));
  EXPECT_TRUE(Sees(e_, "prepare again, seats open, no frames", [](const Json::Value& s) {
    for (int seat = 0; seat < 8; ++seat) {
      if (Guest(s, seat)["state"].asInt() == 2 || !Guest(s, seat)["select_frame"].asString().empty()) return false;
    }
    return s["section"].asInt() == 0;
  }));
}

TEST_F(RoomWindowBlindDateE2eTest, GiftsRaiseTheRoundCharmAndMoveTheCrownsAlsoForALateJoiner) {
  ASSERT_NO_FATAL_FAILURE(EnterBlindRoom());
  ASSERT_NO_FATAL_FAILURE(SeatEveryone());

  // B gets 10: he is the king. D gets 10 too: equal is not more, B keeps it. D gets 1 more.
  ASSERT_NO_FATAL_FAILURE(Give(b_.token, kRose));
  EXPECT_TRUE(SeatCharm(kMan1Seat, "10", true));
  ASSERT_NO_FATAL_FAILURE(Give(d_.token, kRose));
  EXPECT_TRUE(SeatCharm(kMan2Seat, "10", false));
  EXPECT_TRUE(SeatCharm(kMan1Seat, "10", true));
  ASSERT_NO_FATAL_FAILURE(Give(d_.token, kLollipop));
  EXPECT_TRUE(SeatCharm(kMan2Seat, "11", true));
  EXPECT_TRUE(SeatCharm(kMan1Seat, "10", false));
  // The women: both 10, the first keeps the queen's tag.
  ASSERT_NO_FATAL_FAILURE(Give(program_token_, kRose));
  EXPECT_TRUE(SeatCharm(kProgramSeat, "10", true));
  ASSERT_NO_FATAL_FAILURE(Give(c_.token, kRose));
  EXPECT_TRUE(SeatCharm(kWomanSeat, "10", false));

  // A late joiner loads the round charm: the same charms, and a tie at load crowns both.
  ASSERT_NO_FATAL_FAILURE(Join(e_, kLateWoman, kBlindRoomId));
  EXPECT_TRUE(Sees(e_, "the round charm loaded", [&](const Json::Value& s) {
    return s["loaded"].asBool() && Guest(s, kMan1Seat)["charm"].asInt() == 10 && !Guest(s, kMan1Seat)["crown"].asBool() &&
           Guest(s, kMan2Seat)["charm"].asInt() == 11 && Guest(s, kMan2Seat)["crown"].asBool() &&
           Guest(s, kProgramSeat)["crown"].asBool() && Guest(s, kWomanSeat)["crown"].asBool() &&
           s["max_female_charm"].asInt() == 10;
  }));
  // A gift after the load moves the late joiner's crowns as everybody's.
  ASSERT_NO_FATAL_FAILURE(Give(c_.token, kLollipop));
  EXPECT_TRUE(Sees(e_, "C first", [&](const Json::Value& s) {
    return Guest(s, kWomanSeat)["charm"].asInt() == 11 && Guest(s, kWomanSeat)["crown"].asBool() &&
           !Guest(s, kProgramSeat)["crown"].asBool();
  }));
  EXPECT_TRUE(SeatCharm(kWomanSeat, "11", true));
  EXPECT_TRUE(SeatCharm(kProgramSeat, "10", false));
}

// The program's user loses her link in the select section (the service takes her off seat 2)
// and comes back while A publishes; A seats her again, publishes B's seat, and the room-state
// refreshes that follow (each publish changes the seat list) leave A's seats as the publish
// section shows them: her avatar over the plain seat picture, the empty seats shut.
TEST_F(RoomWindowBlindDateE2eTest, AGuestsLinkRenewalAndTheRefreshesKeepTheHostsPublishSeats) {
  ASSERT_NO_FATAL_FAILURE(EnterBlindRoom());
  ASSERT_NO_FATAL_FAILURE(SeatEveryone());
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "19"));
  EXPECT_TRUE(Sees(a_, "select", [](const Json::Value& s) { return s["section"].asInt() == 1; }));

  // Her link drops, and its login is held back a little: she leaves the room and her seat.
  const std::string user = talvo_test::ServiceFixture::kDemoMobile;
  std::string out;
  ASSERT_EQ(service_->Ctl({"delay", user, "2000"}, &out), 0) << out;
  ASSERT_EQ(service_->Ctl({"cut", user}, &out), 0) << out;
  const Json::Value left = a_.peer.WaitFor("member_out", 30s, [&](const Json::Value& e) {
    return e["operator"].asString() == program_token_;
  });
  ASSERT_FALSE(left.isNull()) << a_.peer.Transcript();
  EXPECT_TRUE(Sees(a_, "her seat locked", [](const Json::Value& s) {
    return Guest(s, kProgramSeat)["token"].asString().empty() && Guest(s, kProgramSeat)["state"].asInt() == 2;
  }));

  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "22"));
  const auto shut_empty_seats = [](const Json::Value& s) {
    for (int seat = 4; seat < 8; ++seat) {
      if (Guest(s, seat)["picture"].asString() != kShutSeat) return false;
    }
    return true;
  };
  EXPECT_TRUE(Sees(a_, "publish, empty seats shut", [&](const Json::Value& s) {
    return s["section"].asInt() == 2 && shut_empty_seats(s) && Guest(s, kProgramSeat)["picture"].asString() == kShutSeat;
  }));

  // She is back in the room; A seats her again on the shut seat.
  const Json::Value back = a_.peer.WaitFor("member_in", 60s, [&](const Json::Value& e) {
    return e["operator"].asString() == program_token_ && e["t_us"].asInt64() > left["t_us"].asInt64();
  });
  ASSERT_FALSE(back.isNull()) << a_.peer.Transcript();
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + program_token_));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "24 relationIndex=0 relationToken=" + b_.token));

  // Once A applied a room state that has seat 0 published (a refresh after the publish, whose
  // seat list differs from the last), its seats still show the publish section.
  EXPECT_TRUE(Sees(a_, "a refresh after the publish keeps the seats", [&](const Json::Value& s) {
    // The seated four: their avatars over the plain picture, hers too.
    for (int seat = kMan1Seat; seat <= kWomanSeat; ++seat) {
      if (Guest(s, seat)["state"].asInt() != 1 || Guest(s, seat)["picture"].asString() != kPlainSeat) return false;
    }
    return s["applied_state"]["published"][0].asBool() && s["section"].asInt() == 2 &&
           Guest(s, kProgramSeat)["token"].asString() == program_token_ && shut_empty_seats(s);
  }));

  // Back to prepare for the suite's next test.
  a_.peer.Send("reset_round");
  EXPECT_TRUE(Sees(a_, "prepare", [](const Json::Value& s) { return s["section"].asInt() == 0; }));
}

}  // namespace room_window_blind_date_e2e_test
