// The program's user on a seat of the plain room, beside the room_peer clients A (the room's
// owner and host, who seats and mutes) and B: he queues with the window's request button, is
// seated with his microphone muted, unmutes with the window's button and speaks (a tone is his
// microphone); A's window marks his seat while he speaks and takes the mark away 2 s after he
// fell silent; on a seat the host muted, the window's button refuses to unmute him; a mute the
// voice SDK refuses leaves his button and his seat's mask as they were.
#include <chrono>
#include <cstdint>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_seat_e2e_test {

using namespace room_window_e2e;
using talvo_test::TalvoDriver;

// The demo user's nickname (service/README.md).
constexpr char kProgramNickname[] = "小鹿主持";
constexpr int kSeat = 1;
// The Agora radio room, first in the hot tab; the demo user is its admin.
constexpr int kAgoraRoomHotRow = 0;
constexpr char kAgoraRoomTitle[] = "晚安电台";
// Texts of the window's own buttons and the host-muted seat's refusal.
constexpr char kRequest[] = "上麦";
constexpr char kQueued[] = "取消排队";
constexpr char kSeated[] = "下麦";
constexpr char kMute[] = "静音";
constexpr char kUnmute[] = "取消静音";
constexpr char kSeatMutedByHost[] = "此位子已禁音";
// The speaking mark lasts this long after the last report.
constexpr std::int64_t kMarkUs = 2'000'000;

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class RoomWindowSeatE2eTest : public RoomWindowE2eTest {
 public:
  using RoomWindowE2eTest::driver;
  talvo_test::DrivenTalvo& talvo() { return talvo_; }
  // The room of the hot tab's row, entered from the lobby and loaded.
  void Enter(int hot_row, const char* title) {
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(hot_row, title));
    ASSERT_TRUE(RoomLoaded());
  }

 protected:
  // Until every peer's window satisfies `wanted`.
  void PeersSee(const char* what, const RoomPeer::Predicate& wanted) {
    for (Peer* p : {&a_, &b_}) {
      const Json::Value state = p->peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); });
      EXPECT_TRUE(wanted(state)) << what << " at " << p->nickname << "\n" << state;
    }
  }
  // The part `name` of the program's seat widget is shown (or hidden).
  ::testing::AssertionResult SeatPartShown(const std::string& name, bool shown,
                                           std::chrono::milliseconds within = talvo_test::TalvoDriver::kDefaultWait) {
    return driver().WaitForVisible(ControlRef{kRoom, name, -1, "seat_view_" + std::to_string(kSeat)}, shown, within);
  }
};

TEST_F(RoomWindowSeatE2eTest, TheUserQueuesIsSeatedMutedSpeaksToTheOthersAndMayNotUnmuteASeatTheHostMuted) {
  talvo_.launcher().SetEnv("TALVO_VOICE_INPUT", "tone:440");
  ASSERT_NO_FATAL_FAILURE(EnterAll());

  // Queued with the request button ("01"): his row waits in every window.
  ASSERT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kRequest));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kQueued));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Waits(program_token_); })) << "his row in his own wait list";
  PeersSee("his row in the wait list", [&](const Json::Value& s) { return WaitsIn(s, program_token_); });

  // The host seats him: every window shows him there; his own seat carries the mute mask and
  // his buttons offer to unmute and to leave the seat.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "03 seatType=0 relationIndex=1 relationToken=" + program_token_));
  EXPECT_TRUE(SeatName(kSeat, kProgramNickname));
  EXPECT_TRUE(SeatPartShown("mask", true));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kUnmute));
  EXPECT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated));
  EXPECT_FALSE(Waits(program_token_));
  PeersSee("him on the seat", [&](const Json::Value& s) {
    return Guest(s, kSeat)["token"].asString() == program_token_ && !WaitsIn(s, program_token_);
  });

  // He unmutes: the mask goes at once, his tone goes out, and A's window marks his seat within
  // 1 s of the first report of his voice.
  const std::int64_t muted_until = NowUs();
  ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
  const std::int64_t unmuted_at = NowUs();
  const Json::Value marked = a_.peer.WaitForState([](const Json::Value& s) { return Guest(s, kSeat)["speaking"].asBool(); });
  ASSERT_TRUE(Guest(marked, kSeat)["speaking"].asBool()) << marked;
  const Json::Value first = a_.peer.WaitFor("speaker", 0ms);
  ASSERT_FALSE(first.isNull()) << a_.peer.Transcript();
  EXPECT_LE(first["t_us"].asInt64() - unmuted_at, 1'500'000) << "A's first speaking report";
  EXPECT_LE(marked["t_us"].asInt64() - first["t_us"].asInt64(), 1'000'000) << "the mark within 1 s of the report";
  EXPECT_FALSE(a_.peer.Saw("speaker", [&](const Json::Value& e) { return e["t_us"].asInt64() < muted_until; }))
      << "A heard him while his microphone was muted";
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kMute));
  EXPECT_TRUE(SeatPartShown("mask", false, 2s)) << "his seat's mask at once, not at the next room state";
  EXPECT_TRUE(SeatPartShown("speak", true)) << "his own window marks him too";

  // He mutes himself: silence, and A's mark goes 2 s after the last report of his voice.
  ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kUnmute));
  EXPECT_TRUE(SeatPartShown("mask", true, 2s));
  // The mark went between the last state that showed it and the first that did not; each
  // bound is checked against the end of that span that proves it, so the time a state takes
  // to be asked for and answered does not count as the mark's.
  Json::Value still_marked;
  const Json::Value silent = a_.peer.WaitForState([&](const Json::Value& s) {
    if (!Guest(s, kSeat)["speaking"].asBool()) return true;
    still_marked = s;
    return false;
  });
  ASSERT_FALSE(Guest(silent, kSeat)["speaking"].asBool()) << "the mark stays\n" << silent;
  Json::Value last = first;
  for (Json::Value next; !(next = a_.peer.WaitFor("speaker", 0ms)).isNull();) last = next;
  EXPECT_GE(silent["t_us"].asInt64() - last["t_us"].asInt64(), kMarkUs - 50'000) << "the mark went before its 2 s";
  if (!still_marked.isNull()) {
    EXPECT_LE(still_marked["t_us"].asInt64() - last["t_us"].asInt64(), kMarkUs + 700'000)
        << "the mark stayed past its 2 s";
  }

  // He speaks again, and the host mutes his seat ("05"). His own window learns of it through
  // its chat room, maybe after the peers: it shows it by the mask and the button's "取消静音".
  // Unmuting himself there is then refused with the box, and the seat stays muted.
  ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kMute));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "05 relationIndex=1"));
  PeersSee("his seat muted by the host", [](const Json::Value& s) { return Guest(s, kSeat)["host_muted"].asBool(); });
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kUnmute));
  ASSERT_TRUE(SeatPartShown("mask", true));
  ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
  EXPECT_TRUE(driver().WaitForMsgBox(kSeatMutedByHost));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_mute_local"}, kUnmute));
  EXPECT_TRUE(SeatPartShown("mask", true));
}

// The owner in his own room (the dispatch-order room): the request button takes him to the host
// seat on every window, which gives his window the wait lists' clear button; with it he empties
// the bosses' list on every window.
TEST_F(RoomWindowSeatE2eTest, TheOwnerTakesTheHostSeatAndClearsAWaitListFromHisWindow) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOwnRoomAdmin, kOwnRoomId}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_clear_list"}, false)) << "clearing is the host's";

  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  EXPECT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                         [](const ControlInfo& c) { return c.text == std::string("主持：") + kProgramNickname; },
                         "the host seat"));
  PeersSee("him on the host seat", [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == program_token_; });
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_clear_list"}, true));
  EXPECT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated));

  // B asks for a boss seat ("01", seat type 4): his row in the bosses' list of every window.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=4"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Waits(b_.token); })) << "B's row in the owner's list";
  PeersSee("B in the wait list", [&](const Json::Value& s) { return WaitsIn(s, b_.token); });
  ASSERT_TRUE(driver().Click({kRoom, "btn_clear_list"}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Waits(b_.token); })) << "B's row still in the owner's list";
  PeersSee("the wait list emptied", [&](const Json::Value& s) { return !WaitsIn(s, b_.token); });
}

// The voice SDK refuses every microphone switch (its debug fault hook): the user on the host seat
// of the room (the row and title of the lobby's hot tab, seated by a click on `seat_with`)
// speaks, and his click on the mute button changes neither the button nor the seat's mask,
// since his microphone is still heard.
void MuteRefusedOnTheHostSeat(RoomWindowSeatE2eTest& t, int hot_row, const char* title, const ControlRef& seat_with) {
  TalvoDriver& driver = t.driver();
  t.talvo().launcher().SetEnv("TALVO_VOICE_FAULTS", "mic_refused");
  ASSERT_NO_FATAL_FAILURE(t.Enter(hot_row, title));
  ASSERT_TRUE(driver.Click(seat_with));
  ASSERT_TRUE(driver.WaitForText({kRoom, "speak_request"}, kSeated)) << t.talvo().launcher().Output();
  // The button reads the same off the seats, disabled: it is his once the room state seated him.
  ASSERT_TRUE(driver.WaitForEnabled({kRoom, "btn_mute_local"}, true));
  ASSERT_TRUE(driver.WaitForText({kRoom, "btn_mute_local"}, kMute));
  const ControlRef host_mask{kRoom, "mask", -1, "seat_view_master"};
  ASSERT_TRUE(driver.WaitForVisible(host_mask, false));

  ASSERT_TRUE(driver.Click({kRoom, "btn_mute_local"}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    return t.talvo().launcher().Output().find("ToggleLocalMute: the engine refused") != std::string::npos;
  })) << "the refusal is logged\n" << t.talvo().launcher().Output();
  EXPECT_EQ(driver.Control({kRoom, "btn_mute_local"})->text, kMute);
  const auto mask = driver.Control(host_mask);
  ASSERT_TRUE(mask.has_value());
  EXPECT_FALSE(mask->visible);
}

// Zego: the owner of his room takes the host seat with the request button.
TEST_F(RoomWindowSeatE2eTest, AMuteTheVoiceSdkRefusesLeavesTheButtonAndTheMaskAsTheyWere) {
  MuteRefusedOnTheHostSeat(*this, kOwnRoomHotRow, kOwnRoomTitle, {kRoom, "speak_request"});
}

// Agora: in the radio room 晚安电台, whose admin the program's user is, the request button asks
// for a guard seat; he takes the free host seat by clicking it.
TEST_F(RoomWindowSeatE2eTest, AMuteTheAgoraSdkRefusesLeavesTheButtonAndTheMaskAsTheyWere) {
  MuteRefusedOnTheHostSeat(*this, kAgoraRoomHotRow, kAgoraRoomTitle, ControlRef{kRoom, "seat", -1, "seat_view_master"});
}

}  // namespace room_window_seat_e2e_test
