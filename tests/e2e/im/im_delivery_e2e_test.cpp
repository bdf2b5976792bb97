// One-to-one messages whatever the link does and at the link's size limits, with clients of the
// program (im_peer processes) and a real talvo-service on loopback of each test's own:
// - 500 texts from A reach B exactly once, in send order, unread, whichever of four faults
//   strikes while they are under way: B stopped and resumed again and again, B's link cut,
//   B killed and started again on the same folder, the service killed and started again;
// - 10,000 texts left for B reach his fresh folder, and 50 texts of the largest size in CJK
//   (twice the bytes on the link) reach one by the offline road and another by roaming;
// - a text too large for the link is refused by A's SDK with 413 and nothing is sent.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/im/im_peer_client.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
namespace talk = im_talk;
using std::chrono::seconds;

constexpr char kMobileA[] = "13800000006";
constexpr char kMobileB[] = "13800000007";
constexpr int kBurst = 125;  // four bursts: 500 texts

// A service in a data folder of the test's own, which it can kill and start again on the same
// port: the clients find it where it was.
class RestartableService {
 public:
  bool Start() {
    service_ = std::make_unique<ServiceFixture>(dir_.path(), port_);
    if (!service_->Start()) return false;
    port_ = service_->port();
    service_->ExportClientEnvironment();
    return true;
  }
  // SIGKILL, as a crash would end it, then a new one on the same folder and port.
  bool Restart() {
    ::kill(service_->pid(), SIGKILL);
    service_->Stop();
    return Start();
  }
  ServiceFixture& operator*() { return *service_; }
  ServiceFixture* operator->() { return service_.get(); }

 private:
  ScopedTempDir dir_;
  std::uint16_t port_ = 0;
  std::unique_ptr<ServiceFixture> service_;
};

// A peer's last events but its messages and session changes: what its link and program did,
// for a failure's report.
std::string Trail(PeerProcess& peer, std::size_t lines = 30) {
  std::vector<std::string> kept;
  std::istringstream all(peer.Transcript());
  for (std::string line; std::getline(all, line);) {
    bool quiet = false;
    for (const char* name : {"receive", "batch", "session", "unread_total", "history"})
      quiet = quiet || line.find("\"event\":\"" + std::string(name) + "\"") != std::string::npos;
    if (!quiet) kept.push_back(line.substr(0, 300));
  }
  std::string text;
  for (std::size_t i = kept.size() > lines ? kept.size() - lines : 0; i < kept.size(); ++i) text += kept[i] + "\n";
  return text;
}

// Why a peer may not have answered: its state and, where gdb is installed, its threads' stacks.
std::string Stacks(pid_t pid) {
  std::string text;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("State:", 0) == 0) text += line + "\n";
  }
  const std::string command = "gdb -p " + std::to_string(pid) +
                              " -batch -nx -ex 'thread apply all bt 15' 2>/dev/null | grep -E '^(Thread|#)'";
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0 && text.size() < 30000;) text.append(chunk, n);
    ::pclose(out);
  }
  return text;
}

// Where two lists of ids part: the index and what stands there in each, and their sizes.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
  std::size_t i = 0;
  while (i < got.size() && i < wanted.size() && got[i] == wanted[i]) ++i;
  auto at = [i](const std::vector<std::string>& ids) { return i < ids.size() ? ids[i] : "(none)"; };
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(wanted.size()) + ", first difference at " +
         std::to_string(i) + ": " + at(got) + " instead of " + at(wanted);
}

std::vector<std::string> Reversed(std::vector<std::string> ids) { return {ids.rbegin(), ids.rend()}; }

std::string Repeat(const std::string& unit, std::size_t n) {
  std::string text;
  text.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) text += unit;
  return text;
}

// Until B has handed the program `n` messages, however long it takes while B is at work. A live
// message becomes a bubble of the conversation its window opened, made on B's UI thread, and a
// sanitizer-built B on a loaded machine makes a few a second: what is asked of B meanwhile (its
// log, its sessions) waits behind them on that thread, and a bound on the answer alone ran out
// with B busy. Fails when no event of B comes for `stall`.
bool WaitUntilHandedOver(ImPeer& b, std::size_t n, std::chrono::seconds stall) {
  std::size_t events = 0;
  for (;;) {
    if (b.HandedOver().size() >= n) return true;
    const std::size_t before = events;
    if (!WaitUntil([&] { return (events = b.EventCount()) > before; }, stall)) return false;
  }
}

// What the fault does while A's bursts are under way.
struct Fault {
  const char* name;
  // Right after burst `k` (0 to kBursts - 1) was asked for; B may be replaced.
  std::function<bool(int k, RestartableService&, std::unique_ptr<ImPeer>& b)> at;
  // Once every burst was asked for.
  std::function<bool(RestartableService&, std::unique_ptr<ImPeer>& b)> after;
  // Whether B is still the same process at the end (so that it saw every message handed over).
  bool same_b;
  // B's heartbeat (interval, time-out), when the fault needs them short; empty: the defaults.
  const char* heartbeat_ms = "";
  const char* heartbeat_timeout_ms = "";
};

// B stopped 5 s and let go 1 s, kBursts times over: a machine too busy to run it. With a
// heartbeat time-out shorter than a stop, B finds its link silent when it runs again; the
// time-out is long enough for a sanitizer-built service on a loaded machine to answer B's
// pings once B runs, so that B loses its link at each stop and not again and again after them
// (a series of relogins that fails gives up, and what is left for B would never come).
class Pauser {
 public:
  // Starts on the first call; each call waits until B is stopped for the next time.
  bool WaitForStop(pid_t pid, int k) {
    if (!thread_.joinable()) {
      thread_ = std::thread([this, pid] {
        // The stops and runs are the fault's own schedule, not waits for something; an ending
        // test cuts them short (B always runs again).
        std::unique_lock lock(mutex_);
        const auto stopping = [this] { return stop_; };
        for (int i = 0; i < kBursts && !stop_; ++i) {
          ::kill(pid, SIGSTOP);
          stops_ = i + 1;
          wake_.wait_for(lock, std::chrono::milliseconds(5000), stopping);
          ::kill(pid, SIGCONT);
          wake_.wait_for(lock, std::chrono::milliseconds(1000), stopping);
        }
      });
    }
    return WaitUntil([&] { return stops_ >= k + 1; }, seconds(20));
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  ~Pauser() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    Join();
  }
  static constexpr int kBursts = 4;

 private:
  std::thread thread_;
  std::atomic<int> stops_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // under mutex_
};

constexpr int kBursts = Pauser::kBursts;

class ImDeliveryFaultTest : public testing::TestWithParam<int> {};

// Stops B until A has `acks` acknowledgements: what the service pushes meanwhile waits in B's
// socket. They come at the pace of a loaded machine: the wait fails only when none comes for
// 30 s, and then says how far A got.
bool StopUntilAcked(ImPeer& b, ImPeer& a, std::size_t acks) {
  ::kill(b.pid(), SIGSTOP);
  const auto started = std::chrono::steady_clock::now();
  std::size_t seen = 0;
  while (seen < acks) {
    const std::size_t before = seen;
    if (!WaitUntil([&] { return (seen = a.EventsNamed({"ack"}).size()) > before || seen >= acks; }, seconds(30))) {
      ADD_FAILURE() << "A's acknowledgements stopped at " << seen << " of " << acks << " after "
                    << std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now() - started).count()
                    << " s\n" << Trail(a);
      return false;
    }
  }
  return true;
}

TEST_P(ImDeliveryFaultTest, FiveHundredTextsArriveExactlyOnceInOrderAndUnread) {
  ImPeer a;
  Pauser pauser;
  const Fault faults[] = {
      {"B stopped and resumed",
       [&](int k, RestartableService&, std::unique_ptr<ImPeer>& b) {
         return k + 1 >= kBursts || pauser.WaitForStop(b->pid(), k);
       },
       [&](RestartableService&, std::unique_ptr<ImPeer>&) {
         pauser.Join();
         return true;
       },
       true, "1000", "4000"},
      {"B's link cut while in flight",
       [&](int k, RestartableService& service, std::unique_ptr<ImPeer>& b) {
         if (k != 1) return true;
         // B stopped until the service took both bursts and pushed them: the cut drops what
         // waits in B's socket unread.
         if (!StopUntilAcked(*b, a, 2 * kBurst)) return false;
         const bool cut = service->Ctl({"cut", kMobileB}) == 0;
         ::kill(b->pid(), SIGCONT);
         return cut;
       },
       nullptr, true},
      {"B killed and started again",
       [](int k, RestartableService&, std::unique_ptr<ImPeer>& b) {
         if (k == 1) ::kill(b->pid(), SIGKILL);
         return true;
       },
       [](RestartableService&, std::unique_ptr<ImPeer>& b) {
         const std::string home = b->home();
         auto again = std::make_unique<ImPeer>(home);
         const bool in = !again->LogIn(kMobileB).empty();
         b->Stop();
         b = std::move(again);
         return in;
       },
       false},
      {"the service killed and started again",
       [&](int k, RestartableService& service, std::unique_ptr<ImPeer>& b) {
         if (k != 1) return true;
         if (!StopUntilAcked(*b, a, 2 * kBurst)) return false;
         const bool again = service.Restart();
         ::kill(b->pid(), SIGCONT);
         return again;
       },
       nullptr, true},
  };
  const Fault& fault = faults[GetParam()];
  SCOPED_TRACE(fault.name);

  RestartableService service;
  ASSERT_TRUE(service.Start()) << service->error();
  // What is under test is each message once, not the SDK's 10 s for an acknowledgement.
  a.SetEnv("TALVO_IM_DEBUG_SEND_TIMEOUT_MS", "60000");
  // Nor A's link: losing it to its heartbeat on a loaded machine (a sanitizer-built service
  // answers late) would be a fault of its own, and a relogin series that fails gives up, A's
  // sends with it (408).
  a.SetEnv("TALVO_IM_DEBUG_HEARTBEAT_TIMEOUT_MS", "60000");
  // Relogins keep trying for 7 s (1, 2 and 4 s apart): long enough for the service to start
  // again on a loaded machine.
  a.SetEnv("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "1000");
  const std::string a_id = a.LogIn(kMobileA);
  ScopedTempDir b_home;
  auto b = std::make_unique<ImPeer>(b_home.path());
  b->SetEnv("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "1000");
  if (*fault.heartbeat_ms) {
    b->SetEnv("TALVO_IM_DEBUG_HEARTBEAT_MS", fault.heartbeat_ms);
    b->SetEnv("TALVO_IM_DEBUG_HEARTBEAT_TIMEOUT_MS", fault.heartbeat_timeout_ms);
  }
  const std::string b_id = b->LogIn(kMobileB);
  ASSERT_FALSE(a_id.empty() || b_id.empty());

  for (int k = 0; k < kBursts; ++k) {
    a.Send("burst " + b_id + " " + std::to_string(kBurst));
    ASSERT_TRUE(fault.at(k, service, b)) << k;
  }
  std::vector<std::string> sent;
  for (int i = 0; i < kBursts; ++i) {
    const Json::Value burst = a.WaitFor("burst", seconds(30));
    for (const auto& id : burst["ids"]) sent.push_back(id.asString());
  }
  ASSERT_EQ(sent.size(), std::size_t{kBursts} * kBurst) << a.Transcript().substr(0, 3000);
  if (fault.after) ASSERT_TRUE(fault.after(service, b));
  std::set<std::string> acked;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const Json::Value ack = a.WaitFor("ack", seconds(60));
    ASSERT_EQ(ack["code"].asInt(), 200) << i;
    acked.insert(ack["id"].asString());
  }
  EXPECT_EQ(acked.size(), sent.size());

  if (fault.same_b) {
    EXPECT_TRUE(WaitUntilHandedOver(*b, sent.size(), seconds(60)))
        << "B handed over " << b->HandedOver().size() << " and stopped\n" << Trail(*b) << Stacks(b->pid());
  }
  // B's store: each once, in send order (the log is newest first), all unread.
  const Json::Value log = b->AskUntil(
      "history " + a_id + " 1000", "history",
      [&](const Json::Value& h) { return h["msgs"].size() >= sent.size(); }, seconds(60));
  EXPECT_EQ(Reversed(Ids(log["msgs"])), sent) << FirstDifference(Reversed(Ids(log["msgs"])), sent) << "\n"
                                              << Trail(*b) << (log.isNull() ? "B did not answer\n" + Stacks(b->pid()) : "");
  // As long as the log: B may still be busy with a relogin's sync after the faults.
  const Json::Value sessions = b->AskUntil(
      "sessions", "sessions", [&](const Json::Value& s) { return s["badge"].asUInt() == sent.size(); },
      seconds(60));
  EXPECT_EQ(sessions["unread"].asUInt(), sent.size());
  EXPECT_EQ(sessions["badge"].asUInt(), sent.size()) << "the lobby's badge";
  ASSERT_EQ(sessions["sessions"].size(), 1u) << sessions << Trail(*b);
  EXPECT_EQ(sessions["sessions"][0]["unread"].asUInt(), sent.size());

  // The program was handed each once, in order; a later message comes next, alone.
  const std::vector<std::string> handed = Ids(b->HandedOver());
  if (fault.same_b) EXPECT_EQ(handed, sent) << FirstDifference(handed, sent);
  EXPECT_EQ(std::set<std::string>(handed.begin(), handed.end()).size(), handed.size())
      << "nothing twice";
  // (Not after the stops: with the heartbeat shortened for them, B on a loaded machine may lose
  // its link again and give up, which is the back-off's own business.)
  if (*fault.heartbeat_ms) return;
  const std::string last = a.Ask("send " + b_id + " text done", "sent")["id"].asString();
  // Live, or in the batch of a login's sync: B's link may have been renewed meanwhile (on a
  // loaded machine its heartbeat runs out now and then), and the service then keeps the text
  // for B's next login.
  auto is_last = [&](const Json::Value& m) { return m["id"].asString() == last; };
  auto batch_has_last = [&](const Json::Value& batch) {
    for (const Json::Value& m : batch["msgs"])
      if (is_last(m)) return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil([&] { return b->Saw("receive", is_last) || b->Saw("batch", batch_has_last); }, seconds(60)))
      << "B:\n" << Trail(*b) << "A:\n" << Trail(a);
  EXPECT_EQ(Ids(b->HandedOver()).size(), handed.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ImDeliveryFaultTest, testing::Range(0, 4));

// A bare second client of A (Android, beside A's program on PC) that sends prepared messages
// fast, each with the server extension private chat needs.
class BareSender {
 public:
  bool Connect(ServiceFixture& service, const std::string& account) {
    std::string error;
    return link_.Connect({service.address(), service.cert_path().string()}, &error) &&
           link_.Login(account, im::kClientAndroid, "bare-sender")["code"].asInt() == 200 &&
           (account_ = account, true);
  }
  // A text with the server extension A's program writes (names, avatars, the VIP fields).
  Json::Value Text(const std::string& to, const std::string& id, const std::string& body) const {
    Json::Value ext(Json::objectValue);
    ext["token"] = account_;
    ext["avatar"] = "https://img.talvo.example/static/avatar/2026/12/" + account_ + ".png";
    ext["name"] = "月老";
    ext["gender"] = "1";
    ext["vipLevel"] = "";
    ext["vipStatus"] = "";
    ext["avatarTo"] = "https://img.talvo.example/static/avatar/2026/12/" + to + ".png";
    ext["nameTo"] = "树洞君";
    ext["vipLevelTo"] = "";
    ext["vipStatusTo"] = "";
    Json::Value msg(Json::objectValue);
    msg[talk::kMsgToType] = 0;
    msg[talk::kMsgToAccid] = to;
    msg[talk::kMsgClientId] = id;
    msg[talk::kMsgType] = talk::kMsgTypeText;
    msg[talk::kMsgBody] = body;
    msg[talk::kMsgServerExt] = Json::FastWriter().write(ext);
    return msg;
  }
  // Sends them all, then waits for every answer; how many were taken (200).
  std::size_t SendAll(const std::vector<Json::Value>& msgs) {
    std::vector<std::int64_t> rids;
    for (const Json::Value& msg : msgs) {
      Json::Value data(Json::objectValue);
      data[talk::kKeyMsg] = msg;
      rids.push_back(link_.SendRequest(talk::kTypeSend, data));
    }
    std::size_t taken = 0;
    for (std::int64_t rid : rids) taken += link_.WaitForAnswer(rid, seconds(60))["code"].asInt() == 200;
    return taken;
  }

 private:
  ImLinkTestClient link_;
  std::string account_;
};

// A's account, as its program logs in (the session token is the IM account); B's too.
struct Pair {
  std::string a, b;
};
Pair Accounts() {
  Pair pair;
  for (auto [mobile, account] : {std::pair{kMobileA, &pair.a}, std::pair{kMobileB, &pair.b}}) {
    ImPeer probe;
    *account = probe.LogIn(mobile);
    probe.LogOut();
  }
  return pair;
}

// 150 short texts were enough to make the offline answer larger than a frame (100 of about
// 700 bytes on the link): nothing came and B's link was ended again and again.
TEST(ImDeliveryLimitsTest, TenThousandTextsLeftForBReachHisFreshFolderOnceInOrderAndUnread) {
  RestartableService service;
  ASSERT_TRUE(service.Start()) << service->error();
  const Pair accounts = Accounts();
  ASSERT_FALSE(accounts.a.empty() || accounts.b.empty());
  BareSender sender;
  ASSERT_TRUE(sender.Connect(*service, accounts.a));
  constexpr int kTexts = 10000;
  std::vector<Json::Value> msgs;
  std::vector<std::string> sent;
  for (int i = 0; i < kTexts; ++i) {
    sent.push_back("left-" + std::to_string(i));
    msgs.push_back(sender.Text(accounts.b, sent.back(), "第" + std::to_string(i) + "条：今晚八点开黑，记得上线"));
  }
  ASSERT_EQ(sender.SendAll(msgs), sent.size());

  ImPeer b;
  ASSERT_EQ(b.LogIn(kMobileB), accounts.b);
  const auto got = b.Messages("batch", kTexts, seconds(60));
  EXPECT_EQ(Ids(got), sent);
  for (const auto& m : got) ASSERT_EQ(m["feature"].asInt(), talk::kFeatureOffline);
  const Json::Value sessions = b.AskUntil(
      "sessions", "sessions", [&](const Json::Value& s) { return s["unread"].asInt() == kTexts; });
  EXPECT_EQ(sessions["unread"].asInt(), kTexts);
  EXPECT_FALSE(b.Saw("disconnect")) << "no frame ended the link";
}

// The largest text there is, in CJK: every character is 3 bytes of UTF-8 and 6 on the link.
// One of 42,000 bytes was taken (counted raw) and its frame ended the receiver's link at every
// login; now the service refuses it (and A's SDK up front, below).
TEST(ImDeliveryLimitsTest, FiftyLargestCjkTextsReachFreshFoldersAndALargerOneIsRefusedUpFront) {
  RestartableService service;
  ASSERT_TRUE(service.Start()) << service->error();
  const Pair accounts = Accounts();
  ASSERT_FALSE(accounts.a.empty() || accounts.b.empty());
  BareSender sender;
  ASSERT_TRUE(sender.Connect(*service, accounts.a));
  constexpr int kTexts = 50;
  std::vector<Json::Value> msgs;
  std::vector<std::string> sent;
  for (int i = 0; i < kTexts; ++i) {
    sent.push_back("cjk-" + std::to_string(i));
    Json::Value msg = sender.Text(accounts.b, sent.back(), "");
    const std::size_t ext = Json::FastWriter().write(msg[talk::kMsgServerExt]).size();  // quoted
    msg[talk::kMsgBody] = Repeat("汉", (talk::kMaxMessageBytes - (ext - 3)) / 6);
    msgs.push_back(msg);
  }
  // One character more is over the limit.
  Json::Value over = msgs.front();
  over[talk::kMsgClientId] = "cjk-over";
  over[talk::kMsgBody] = over[talk::kMsgBody].asString() + "汉";
  ASSERT_EQ(sender.SendAll({over}), 0u) << "the service refuses it too";
  ASSERT_EQ(sender.SendAll(msgs), sent.size());

  for (int road : {talk::kFeatureOffline, talk::kFeatureRoaming}) {
    SCOPED_TRACE(road);
    // A fresh folder each time: the first client takes them offline, then another of B's
    // clients (the web one, for which nothing waits) roams them.
    ImPeer b("", road == talk::kFeatureOffline ? "" : "16");
    ASSERT_EQ(b.LogIn(kMobileB), accounts.b);
    const auto got = b.Messages("batch", kTexts, seconds(60));
    EXPECT_EQ(Ids(got), sent);
    for (const auto& m : got) {
      EXPECT_EQ(m["feature"].asInt(), road);
      EXPECT_EQ(m["body"].asString(), msgs.front()[talk::kMsgBody].asString());
    }
    EXPECT_FALSE(b.Saw("disconnect")) << "no frame ended the link";
    ASSERT_TRUE(b.LogOut());
  }
}

// A's program: a text of 14,000 CJK characters (42,000 bytes, 84,000 on the link) is refused with
// 413 at once, kept nowhere, sent nowhere; the next one goes through. A service of its own: with
// the 50 largest texts in their history, fresh folders would roam them first, 50 pages of one
// text, and B's program hands a live message over only after its login's sync (over a minute
// in the sanitizer build on a loaded machine).
TEST(ImDeliveryLimitsTest, ATextTooLargeForTheLinkIsRefusedUpFrontAndTheNextOneGoesThrough) {
  RestartableService service;
  ASSERT_TRUE(service.Start()) << service->error();
  ImPeer a, b;
  const std::string a_id = a.LogIn(kMobileA);
  const std::string b_id = b.LogIn(kMobileB);
  ASSERT_FALSE(a_id.empty() || b_id.empty());
  const std::string refused = a.Ask("send " + b_id + " text " + Repeat("字", 14000), "sent")["id"].asString();
  const Json::Value ack = a.WaitFor("ack");
  EXPECT_EQ(ack["id"].asString(), refused);
  EXPECT_EQ(ack["code"].asInt(), talk::kCodeTooLarge);
  const std::string fine = a.Ask("send " + b_id + " text 好", "sent")["id"].asString();
  EXPECT_EQ(a.WaitFor("ack")["code"].asInt(), 200);
  EXPECT_EQ(b.WaitFor("receive", seconds(60))["id"].asString(), fine) << "the refused one never came";
  const Json::Value log = a.Ask("history " + b_id + " 100", "history");
  ASSERT_EQ(log["msgs"].size(), 1u) << "kept nowhere";
  EXPECT_EQ(log["msgs"][0]["id"].asString(), fine);
}

}  // namespace
}  // namespace talvo_test
