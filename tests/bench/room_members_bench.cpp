// The room window's members and gifts under load, in the real program driven through the test
// driver against a local talvo-service, run by hand from the program folder:
//
//   cd build/bin && ./room_members_bench [--gtest_filter=*Members*|*Gifts*]
//
// The UI-thread probe: the driver answers on the program's UI thread, so the round trip of a
// trivial request ("windows") sent back to back, about once a millisecond, is the time the
// thread let it wait; the longest of them is the longest gap. Its idle floor is printed first.
//   - Members: 1,000 of the operator's members in the program's own room before it enters;
//     from "已进入房间" to 1,000 + 2 rows counted in "在线：", with the probe's gaps meanwhile.
//     Then 20 member-ins a second for 10 s and as many outs (ctl room-fake-members ADD|REMOVE 1),
//     the gaps meanwhile and the time until the count follows. Baseline in the same run: ten
//     pages of 100 members asked over a bare IM link (the SDK's own query, nothing else).
//   - Gifts: 50 gifts a second for 60 s from two room_peer senders (25 each), the gaps and the
//     program's resident memory each second (flat after 10 s is the target); baseline in the same
//     run: 50 texts a second for 60 s (ctl room-burst).
// Prints the figures; asserts nothing beyond the runs completing. The probe costs the UI thread
// too (the driver walks the top-level windows for each answer): its floor says how much.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/signed_client.h"

namespace room_members_bench {

using namespace room_window_e2e;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The probe on a thread of its own: back-to-back trivial requests until stopped.
// Its own connection to the driver, the test's own requests going on beside it.
class UiProbe {
 public:
  explicit UiProbe(const std::string& socket) : driver_(socket) {}
  void Start() {
    stop_ = false;
    thread_ = std::thread([this] {
      while (!stop_) {
        const Clock::time_point at = Clock::now();
        Json::Value request;
        request["cmd"] = "windows";
        driver_.Call(request);
        trips_.push_back(Ms(Clock::now() - at));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  std::vector<double> Stop() {
    stop_ = true;
    thread_.join();
    std::vector<double> trips;
    trips.swap(trips_);
    return trips;
  }

 private:
  talvo_test::TalvoDriver driver_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::vector<double> trips_;
};

void Report(const char* what, const std::vector<double>& trips) {
  const double worst = trips.empty() ? 0 : *std::max_element(trips.begin(), trips.end());
  const auto over = std::count_if(trips.begin(), trips.end(), [](double t) { return t > 16; });
  std::printf("%-44s probes %6zu  median %6.2f ms  longest %7.2f ms  over 16 ms %ld\n", what, trips.size(),
              Median(trips), worst, static_cast<long>(over));
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The i-th gift event (303) of a run of 棒棒糖, one charm each, as the service's account sends it.
std::string GiftEvent(const Peer& from, const Peer& to, const std::string& to_gender, int i) {
  Json::Value gift(Json::objectValue);
  gift["boss_token"] = from.token;
  gift["boss_nickname"] = from.nickname;
  gift["boss_avatar"] = "";
  gift["user_token"] = to.token;
  gift["user_nickname"] = to.nickname;
  gift["user_gender"] = to_gender;
  gift["user_avatar"] = "";
  gift["gift_id"] = "1";
  gift["gift_name"] = "棒棒糖";
  gift["gift_img"] = "";
  gift["count"] = std::to_string(i / 2 + 1);
  gift["amount"] = "1";
  gift["charm"] = "1";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, gift);
}

class RoomMembersBench : public RoomWindowE2eTest {
 protected:
  talvo_test::TalvoDriver& Driver() { return driver(); }
  int OnlineCount() {
    const auto c = driver().Control({kRoom, "online_count"});
    if (!c || c->text.rfind("在线：", 0) != 0) return -1;
    return std::atoi(c->text.substr(std::string("在线：").size()).c_str());
  }
  void IdleFloor() {
    UiProbe probe(talvo_.SocketPath());
    probe.Start();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Report("idle window (the probe's floor)", probe.Stop());
  }
};

TEST_F(RoomMembersBench, Members) {
  // Baseline: ten pages of 100 over a bare IM link, as the SDK asks them.
  std::string out;
  ASSERT_EQ(service_->Ctl({"room-fake-members", kOwnRoomId, "ADD", std::to_string(kMembers)}, &out), 0) << out;
  {
    talvo_test::SignedClient client(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    talvo_test::Peer bare = talvo_test::LoginPeer(*service_, client, "13800000007");
    ASSERT_EQ(talvo_test::Code(bare.Enter(5000000001, "bench")), 200);
    const Clock::time_point start = Clock::now();
    std::int64_t offset = 0;
    for (int page = 0; page < 10; ++page) {
      Json::Value data(Json::objectValue);
      data[im_room::kKeyMemberKind] = 1;
      data[im_room::kKeyOffset] = Json::Int64(offset);
      data[im_room::kKeyLimit] = 100;
      const Json::Value answer = bare.Simple(im_room::kTypeMembers, 5000000001, data);
      const Json::Value& members = answer[im_link::kKeyData][im_room::kKeyMembers];
      if (members.empty()) break;
      offset = members[members.size() - 1][im_room::kMemberEnterTime].asInt64();
    }
    std::printf("%-44s %8.1f ms\n", "baseline: ten bare SDK pages of 100", Ms(Clock::now() - start));
  }

  ASSERT_NO_FATAL_FAILURE(Join(b_, kMember, kOwnRoomId));
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  const Clock::time_point entered = Clock::now();
  UiProbe probe(talvo_.SocketPath());
  probe.Start();
  const int want = kMembers + 2;  // the fakes, B and the program's user (the bare link left)
  const bool all = talvo_test::WaitUntil([&] { return OnlineCount() >= want; }, std::chrono::seconds(60));
  const double to_rows = Ms(Clock::now() - entered);
  Report("entry to all rows", probe.Stop());
  std::printf("%-44s %8.1f ms (%d rows counted)\n", "entry to all rows", to_rows, OnlineCount());
  ASSERT_TRUE(all);
  ASSERT_TRUE(driver().Click({kRoom, "option_online"}));
  IdleFloor();

  // 20 ins a second for 10 s, then 20 outs a second.
  for (const char* what : {"ADD", "REMOVE"}) {
    const int before = OnlineCount();
    probe.Start();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(50 * i));
      service_->Ctl({"room-fake-members", kOwnRoomId, what, "1"});
    }
    const int target = before + (std::string(what) == "ADD" ? 200 : -200);
    const bool followed = talvo_test::WaitUntil([&] { return OnlineCount() == target; }, std::chrono::seconds(30));
    const double lag = Ms(Clock::now() - start) - 200 * 50;
    Report(std::string(std::string("20 member-") + (what[0] == 'A' ? "ins" : "outs") + " a second, 10 s").c_str(),
           probe.Stop());
    std::printf("%-44s %8.1f ms after the last (count %s)\n", "  the count followed", lag, followed ? "right" : "WRONG");
  }
  service_->Ctl({"room-fake-members", kOwnRoomId, "REMOVE", std::to_string(kMembers + 200)});
}

// The gifts come as the service sends them (303 from its account, two givers in turn to each
// other), so the load is the window's alone; the texts as members' messages.
TEST_F(RoomMembersBench, Gifts) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, "13800000006", kOwnRoomId));
  ASSERT_NO_FATAL_FAILURE(Join(b_, kMember, kOwnRoomId));
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  ASSERT_TRUE(RoomLoaded());
  const pid_t pid = *driver().Pid();
  IdleFloor();

  auto run = [&](const char* what, const std::function<void(int)>& send) {
    UiProbe probe(talvo_.SocketPath());
    probe.Start();
    std::vector<long> rss;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 60 * 50; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
      send(i);
      if (i % 50 == 0) rss.push_back(ResidentKb(pid));
    }
    Report(what, probe.Stop());
    std::printf("  resident memory (MB) at 0, 10, 20 ... 60 s:");
    for (size_t s = 0; s < rss.size(); s += 10) std::printf(" %.1f", rss[s] / 1024.0);
    std::printf(" %.1f\n", rss.back() / 1024.0);
  };
  run("baseline: 50 texts a second, 60 s", [&](int i) {
    service_->Ctl({"room-burst", kOwnRoomId, i % 2 ? kMember : "13800000006", "1", "文字 " + std::to_string(i)});
  });
  run("50 gifts a second from two givers, 60 s", [&](int i) {
    service_->Ctl({"room-custom", kOwnRoomId, "303", GiftEvent(i % 2 ? b_ : a_, i % 2 ? a_ : b_, "", i)});
  });
}

}  // namespace room_members_bench

namespace room_members_bench {

// 50 gifts a second for 60 s to a man on seat 0 and a woman on seat 2 (25 each, 1 charm each),
// as the service sends them: in the blind-date room every gift also moves the round charm and
// the crowns on the seats; the baseline in the same run (run both cases with one filter) is the
// plain room, where a gift moves neither.
class RoomGiftSeatsBench : public RoomMembersBench {
 protected:
  void GiftsToSeats(const char* room_id, int hot_row, const char* title, const char* owner, const char* man,
                    const char* woman, bool blind_date) {
    Peer c;
    ASSERT_NO_FATAL_FAILURE(Join(a_, owner, room_id));
    ASSERT_NO_FATAL_FAILURE(Join(b_, man, room_id));
    ASSERT_NO_FATAL_FAILURE(Join(c, woman, room_id));
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(hot_row, title));
    ASSERT_TRUE(RoomLoaded());
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=0 relationToken=" + b_.token));
    ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + c.token));
    ASSERT_TRUE(SeatName(2, c.nickname));
    IdleFloor();
    UiProbe probe(talvo_.SocketPath());
    probe.Start();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 60 * 50; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
      service_->Ctl({"room-custom", room_id, "303", GiftEvent(a_, i % 2 ? c : b_, i % 2 ? "2" : "1", i)});
    }
    Report(blind_date ? "blind date: 50 gifts a second to seats, 60 s" : "baseline, plain room: the same, 60 s",
           probe.Stop());
    if (!blind_date) return;
    // 1,500 each: "1.5K" on both seats, the king on the man's and the queen on the woman's.
    bool right = true;
    for (int seat : {0, 2}) {
      const std::string within = "seat_view_" + std::to_string(seat);
      right = right && ShowsBelow(within, "charm_value", [](const ControlInfo& i) { return i.visible && i.text == "1.5K"; },
                                  "charm");
      right = right && driver().WaitForVisible({kRoom, "king", -1, within}, true, std::chrono::seconds(10));
    }
    std::printf("%-44s %s\n", "  charms and crowns", right ? "right" : "WRONG");
    EXPECT_TRUE(right);
  }
};

TEST_F(RoomGiftSeatsBench, BlindDateRoom) {
  GiftsToSeats("100002", 2, "心动相亲角", "13800000006", "13800000009", "13800000011", true);
}

TEST_F(RoomGiftSeatsBench, PlainRoomBaseline) {
  GiftsToSeats(kMusicRoomId, -1, kMusicRoomTitle, kMusicOwner, "13800000013", "13800000014", false);
}

}  // namespace room_members_bench
