// Red packets as the program's user meets them in 音乐分享会 beside the room_peer clients A (the
// owner) and B: B's packet put in by the service's operator shows over the room with its count;
// one not open yet says so when clicked; one open is grabbed, its share credited at the service
// and told in a box, and the element goes once no packet waits.
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_red_packets_e2e_test {

using namespace room_window_e2e;

constexpr char kProgramMobile[] = "13800000001";

class RoomWindowRedPacketsE2eTest : public RoomWindowE2eTest {
 protected:
  std::string Ctl(const std::vector<std::string>& words) {
    std::string output;
    EXPECT_EQ(service_->Ctl(words, &output), 0) << output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  // The red packets the peer's element shows, from its state.
  static Json::Value Packets(Peer& p) {
    p.peer.Send("state");
    return p.peer.WaitFor("state", 20s)["red_packets"];
  }
  // Until the peer's element shows the packet, with `count` waiting.
  static ::testing::AssertionResult Shows(Peer& p, const std::string& id, int count) {
    Json::Value seen;
    if (talvo_test::WaitUntil([&] {
          seen = Packets(p);
          return seen["visible"].asBool() && seen["packet_id"].asString() == id && seen["count"].asInt() == count;
        }, 30s)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << p.nickname << " shows " << seen << ", not " << id;
  }
  // The peer's grab of the packet its element shows: the text of the box that answers it.
  static std::string Grab(Peer& p, const std::string& id) {
    p.peer.Send("grab");
    const Json::Value grab = p.peer.WaitFor("grab", 20s);
    EXPECT_EQ(grab["packet_id"].asString(), id) << p.peer.Transcript();
    return p.peer.WaitFor("grab_reply", 45s)["text"].asString();
  }
  // The diamonds of a "抢到红包N钻" answer, -1 for another text.
  static int GotDiamonds(const std::string& text) {
    const std::string head = "抢到红包", tail = "钻";
    if (text.rfind(head, 0) != 0 || text.size() <= head.size() + tail.size() ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
      return -1;
    }
    return std::stoi(text.substr(head.size(), text.size() - head.size() - tail.size()));
  }
};

TEST_F(RoomWindowRedPacketsE2eTest, TheUserGrabsAnOpenPacketAndIsToldToWaitForOneNotOpenYet) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  const std::int64_t before = std::stoll(Ctl({"diamonds", kProgramMobile}));

  // B's packet of one share, open at once: shown over the room, grabbed with a click, the share
  // told in a box and credited at the service; none waits then, and the element goes.
  const std::string open = Ctl({"red-packet", kMusicRoomId, b_.token, "30", "1", "0", "拿去"});
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "red_packet_box"}, true, 20s));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "down_time", -1, "red_packet_box"}, false));
  ASSERT_TRUE(driver().Click({kRoom, "red_packet", -1, "red_packet_box"}));
  EXPECT_TRUE(driver().WaitForMsgBox("抢到红包30钻", 20s));
  EXPECT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_EQ(std::stoll(Ctl({"diamonds", kProgramMobile})), before + 30);
  EXPECT_EQ(Ctl({"red-packets", kMusicRoomId}), open + " " + b_.token + " 30 left=0 " + program_token_ + ":30");
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "red_packet_box"}, false, 20s));

  // Not open for an hour: shown with its countdown; a click is refused at once, nothing asked.
  const std::string later = Ctl({"red-packet", kMusicRoomId, b_.token, "50", "5", "3600", "等等"});
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "red_packet_box"}, true, 20s));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "down_time", -1, "red_packet_box"}, true));
  const auto countdown = driver().Control({kRoom, "down_time", -1, "red_packet_box"});
  ASSERT_TRUE(countdown.has_value());
  EXPECT_TRUE(countdown->text == "60:00" || countdown->text == "59:59") << countdown->text;
  ASSERT_TRUE(driver().Click({kRoom, "red_packet", -1, "red_packet_box"}));
  EXPECT_TRUE(driver().WaitForToast("倒计时尚未结束!", 15s));
  const std::string listed = Ctl({"red-packets", kMusicRoomId});
  EXPECT_NE(listed.find(later + " " + b_.token + " 50 left=5"), std::string::npos) << listed;
}

// B's packet of two shares reaches everybody in the room but B; A and C each grab a share and
// the two make its total; the program, late, is told so by the service. A's later packet shows
// at B, alone: B never kept his own (the service sends the two in order).
TEST_F(RoomWindowRedPacketsE2eTest, APacketShowsToAllButItsSenderAndTheLateGrabIsRefused) {
  Peer c;
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_NO_FATAL_FAILURE(Join(c, kOwnRoomAdmin));
  ASSERT_TRUE(RoomLoaded());

  const std::string packet = Ctl({"red-packet", kMusicRoomId, b_.token, "30", "2", "0", "分了"});
  ASSERT_TRUE(Shows(a_, packet, 1));
  ASSERT_TRUE(Shows(c, packet, 1));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "red_packet", -1, "red_packet_box"}, true, 20s));
  const std::string marker = Ctl({"red-packet", kMusicRoomId, a_.token, "5", "1", "3600", "等一小时"});
  ASSERT_TRUE(Shows(b_, marker, 1));
  ASSERT_TRUE(Shows(c, packet, 2));

  const int got_a = GotDiamonds(Grab(a_, packet));
  const int got_c = GotDiamonds(Grab(c, packet));
  EXPECT_GE(got_a, 1);
  EXPECT_GE(got_c, 1);
  EXPECT_EQ(got_a + got_c, 30);
  // A's element goes with his packet; C's shows the one still waiting.
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return !Packets(a_)["visible"].asBool(); }, 20s));
  EXPECT_TRUE(Shows(c, marker, 1));

  ASSERT_TRUE(driver().Click({kRoom, "red_packet", -1, "red_packet_box"}));
  EXPECT_TRUE(driver().WaitForMsgBox("红包已被抢完", 20s));
  EXPECT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  // Its line at the service (the suite's service keeps the packets of earlier tests).
  const std::string listed = "\n" + Ctl({"red-packets", kMusicRoomId}) + "\n";
  const std::size_t start = listed.find("\n" + packet + " ");
  ASSERT_NE(start, std::string::npos) << listed;
  const std::string line = listed.substr(start + 1, listed.find('\n', start + 1) - start - 1);
  for (const std::string& part : {packet + " " + b_.token + " 30 left=0 ", a_.token + ":" + std::to_string(got_a),
                                  c.token + ":" + std::to_string(got_c)}) {
    EXPECT_NE(line.find(part), std::string::npos) << part << " not in " << line;
  }
  EXPECT_EQ(line.find(program_token_), std::string::npos) << line;
}

}  // namespace room_window_red_packets_e2e_test
