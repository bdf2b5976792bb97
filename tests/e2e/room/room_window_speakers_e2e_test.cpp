// Who the program's user puts on seats and takes off them, from the seats' menus, beside the
// room_peer clients A and B: an empty seat's 抱上麦 lists the members the template lets sit there
// (anybody on the boss seat of his dispatch room, nobody without the host's guard in the radio
// room he administers) and seats the one chosen; the free host seat's menu carries the admin
// from his guest seat after a box asks (he leaves his seat and takes the host seat); the host
// seat's menu then kicks him out of the room. A red packet from the service shows as a row of the
// window; one a member forges does not. In the blind-date and plain templates the picker offers
// every member on no seat, and the one chosen takes a free seat of the type asked for.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_speakers_e2e_test {

using namespace room_window_e2e;

constexpr char kPicker[] = "SpeakerSettingForm";
constexpr char kRadioRoomId[] = "100004";
constexpr char kRadioRoomTitle[] = "晚安电台";
constexpr int kRadioHotRow = 0;
constexpr char kProgramNickname[] = "小鹿主持";
constexpr char kKickedText[] = "您已被主持人请出房间";

class RoomWindowSpeakersE2eTest : public RoomWindowE2eTest {
 protected:
  // A and B in the room, the program entered from the lobby and on the host seat.
  void EnterAndHost(const char* room_id, int hot_row, const char* title, const std::string& a_mobile) {
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(hot_row, title, [&] {
      JoinAll({{a_, a_mobile, room_id}, {b_, kMember, room_id}});
    }));
    ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
    ASSERT_TRUE(RoomLoaded());
    ASSERT_TRUE(driver().Click({kRoom, "seat_view_master"}));
    PeersSee("the program's user hosts", [&](const Json::Value& s) { return HostToken(s) == program_token_; });
    // His own window knows it too (its menus follow his role), which may come after the peers'.
    // The seat's label is "主持：" or "主播：" and the name, by template.
    ASSERT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                           [](const ControlInfo& c) { return c.text.ends_with(std::string("：") + kProgramNickname); },
                           "the host seat"));
  }
  // The program logged a kick-out request to the service whose line holds `field`.
  bool SentKickOut(const std::string& field) {
    std::istringstream log(talvo_.launcher().Output());
    for (std::string line; std::getline(log, line);) {
      if (line.find("api::SeverKickOut") != std::string::npos && line.find(field) != std::string::npos) return true;
    }
    return false;
  }
  static std::string HostToken(const Json::Value& state) { return state["seats"][0]["token"].asString(); }
  void PeersSee(const std::string& what, const RoomPeer::Predicate& wanted) {
    for (Peer* p : {&a_, &b_}) {
      const Json::Value state =
          p->peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); });
      EXPECT_TRUE(wanted(state)) << what << " at " << p->nickname << "\n" << state;
    }
  }
  // The picker of the empty guest seat's 抱上麦: the tokens of its rows, once it shows.
  std::vector<std::string> Candidates(int seat) {
    EXPECT_TRUE(driver().ContextClick({kRoom, "seat_view_" + std::to_string(seat)}));
    EXPECT_TRUE(driver().PickMenuItem("be_up_box", 15s));
    EXPECT_TRUE(driver().WaitForWindow(kPicker, 15s));
    std::vector<std::string> tokens;
    for (const Peer* p : {&a_, &b_}) {
      if (driver().Control(ControlRef{kPicker, p->token, -1, "guard_list"})) tokens.push_back(p->token);
    }
    return tokens;
  }
};

TEST_F(RoomWindowSpeakersE2eTest, TheRadioSeatsPickerListsNobodyWithoutTheHostsGuard) {
  ASSERT_NO_FATAL_FAILURE(EnterAndHost(kRadioRoomId, kRadioHotRow, kRadioRoomTitle, "13800000010"));
  EXPECT_EQ(Candidates(0), std::vector<std::string>{});
  EXPECT_FALSE(driver().Control(ControlRef{kPicker, "shangmai", -1, "guard_list"}).has_value());
}

TEST_F(RoomWindowSpeakersE2eTest, PickedOntoTheBossSeatCarriedToTheHostSeatAfterTheBoxThenKicked) {
  ASSERT_NO_FATAL_FAILURE(EnterAndHost(kOwnRoomId, kOwnRoomHotRow, kOwnRoomTitle, kOwnRoomAdmin));
  // The boss seat takes anybody: both are offered; A is seated.
  EXPECT_EQ(Candidates(0), (std::vector<std::string>{a_.token, b_.token}));
  ASSERT_TRUE(driver().Click(ControlRef{kPicker, "shangmai", -1, a_.token}));
  PeersSee("A on the boss seat", [&](const Json::Value& s) { return Guest(s, 0)["token"].asString() == a_.token; });
  ASSERT_TRUE(driver().WaitForWindowGone(kPicker, 15s)) << "the pick closes the picker";

  // The program's user leaves the host seat; its menu, free, offers to carry the admin there. He
  // sits on a guest seat: a box asks first.
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("myself_opt", 15s));
  PeersSee("the host seat free", [&](const Json::Value& s) { return HostToken(s).empty(); });
  // The free seat's menu is built from his own window's seats, which may learn it after the peers.
  ASSERT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                         [](const ControlInfo& c) { return !c.text.ends_with(kProgramNickname); },
                         "the host seat free in his window"));
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("admin_item_0", 15s));
  ASSERT_TRUE(driver().WaitForMsgBox(a_.nickname + "正在嘉宾位上哦，确认要他（她）上主持位么？", 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  PeersSee("A carried to the host seat", [&](const Json::Value& s) {
    return HostToken(s) == a_.token && GuestSeatOf(s, a_.token) < 0;
  });

  // The host seat's menu sends him out: told why, heard by B as a kick, his seat freed.
  ASSERT_TRUE(ShowsBelow("seat_view_master", "speaker_name",
                         [&](const ControlInfo& c) { return c.text.find(a_.nickname) != std::string::npos; },
                         "A on the host seat"));
  ASSERT_TRUE(driver().ContextClick({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().PickMenuItem("kick_out", 15s));
  const Json::Value exit = a_.peer.WaitFor("exit", 20s);
  ASSERT_FALSE(exit.isNull()) << a_.peer.Transcript();
  EXPECT_EQ(exit["text"].asString(), kKickedText);
  const Json::Value heard = b_.peer.WaitFor("member_out", 20s, [&](const Json::Value& e) {
    return e["id"].asInt() == 313 && e["target"].asString() == a_.token;
  });
  EXPECT_FALSE(heard.isNull()) << b_.peer.Transcript();
  // The service is told of the kick with the seat he held then (the host seat's, -1).
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return SentKickOut("\"seatIndex\":\"-1\""); }, 15s))
      << talvo_.launcher().Output();
  const Json::Value freed = b_.peer.WaitForState([](const Json::Value& s) { return HostToken(s).empty(); });
  EXPECT_EQ(HostToken(freed), "") << freed;
}

// The program's own room under another template: the owner hosts it; any member on no seat is
// a candidate, the pick seats him on the first free seat and he is no candidate any longer.
struct PickerCase {
  const char* name;
  const char* templet;
  const char* first_tab;  // the first wait list's title: the window took the template
  int seat;               // the empty guest seat whose menu is asked
};
const PickerCase kPickerCases[] = {{"blind_date", "2", "男神列表", 0}, {"plain", "3", "用户列表", 0}};
void PrintTo(const PickerCase& c, std::ostream* out) { *out << c.name; }

class RoomWindowSpeakerPickerE2eTest : public RoomWindowSpeakersE2eTest,
                                       public ::testing::WithParamInterface<PickerCase> {
 protected:
  void SetUp() override {
    RoomWindowSpeakersE2eTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(SetTemplate(GetParam().templet));
  }
  // The room is the suite's: the next test finds it a dispatch room again.
  void TearDown() override {
    SetTemplate(kOwnRoomTemplate);
    RoomWindowSpeakersE2eTest::TearDown();
  }
  void SetTemplate(const char* templet) {
    std::string out;
    ASSERT_EQ(service_->Ctl({"room-info", kOwnRoomId, kOwnRoomTitle, kOwnRoomTag, templet}, &out), 0) << out;
  }
  static constexpr char kOwnRoomTag[] = "派单";
  static constexpr char kOwnRoomTemplate[] = "1";
};

TEST_P(RoomWindowSpeakerPickerE2eTest, AnyMemberOnNoSeatIsOfferedAndThePickSeatsHim) {
  const PickerCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(EnterAndHost(kOwnRoomId, kOwnRoomHotRow, kOwnRoomTitle, kOwnRoomAdmin));
  ASSERT_TRUE(driver().WaitForControl({kRoom, "opt_wait_1"},
                                      [&](const ControlInfo& tab) { return tab.text.starts_with(c.first_tab); },
                                      std::string("the first tab ") + c.first_tab));
  EXPECT_EQ(Candidates(c.seat), (std::vector<std::string>{a_.token, b_.token}));
  ASSERT_TRUE(driver().Click(ControlRef{kPicker, "shangmai", -1, b_.token}));
  PeersSee("B seated", [&](const Json::Value& s) { return GuestSeatOf(s, b_.token) == c.seat; });
  ASSERT_TRUE(driver().WaitForWindowGone(kPicker, 15s)) << "the pick closes the picker";
  EXPECT_TRUE(SeatName(c.seat, b_.nickname));

  // Seated, he is offered no more for the next free seat.
  EXPECT_EQ(Candidates(c.seat + 1), std::vector<std::string>{a_.token});
}

INSTANTIATE_TEST_SUITE_P(Templates, RoomWindowSpeakerPickerE2eTest, ::testing::ValuesIn(kPickerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the service sends red packets: one that B's client sends as his own shows nothing.
TEST_F(RoomWindowSpeakersE2eTest, ARedPacketShowsAsARowWithItsSenderAndMemoAMembersForgeryNot) {
  ASSERT_NO_FATAL_FAILURE(EnterAndHost(kOwnRoomId, kOwnRoomHotRow, kOwnRoomTitle, kOwnRoomAdmin));
  auto packet = [&](const std::string& memo, const std::string& sender) {
    const std::string data = R"({"from_token":")" + b_.token + R"(","from_nickname":")" + b_.nickname +
                             R"(","from_avatar":"","memo":")" + memo + R"("})";
    std::vector<std::string> args = {"room-custom", kOwnRoomId, "409", data};
    if (!sender.empty()) args.push_back(sender);
    std::string out;
    EXPECT_EQ(service_->Ctl(args, &out), 0) << out;
  };
  packet("伪造的红包", kMember);
  packet("恭喜发财，大吉大利", "");
  EXPECT_TRUE(ShowsBelow("msg_list_all", "memo", [](const ControlInfo& c) { return c.text == "恭喜发财，大吉大利"; },
                         "the red packet's memo"));
  EXPECT_TRUE(ShowsBelow("msg_list_all", "boss_name", [&](const ControlInfo& c) { return c.text == b_.nickname; },
                         "its sender"));
  EXPECT_EQ(driver().Controls(ControlRef{kRoom, "memo", -1, "msg_list_all"}).size(), 1u) << "the forgery shows";
}

}  // namespace room_window_speakers_e2e_test
