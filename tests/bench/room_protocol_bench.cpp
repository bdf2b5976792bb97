// The room protocol's latency end to end, run by hand:
//
//   build/bin/room_protocol_bench [COMMANDS]     (200 by default)
//
// One local talvo-service; three room_peer processes (the program's room session and window,
// real voice engines on silent input) A (the owner), B and C in room 100001, and 20 more
// members on bare IM links, so every broadcast goes to 23 members. A posts COMMANDS room
// commands (mute and unmute of seat 1 in turn) one after another; for each, the time from A's
// post, and from the command's HTTP reply at A, to its handling by the dispatcher of the last
// of the three windows. Baseline in the same run: COMMANDS text messages of B, from B's send
// to the receipt at the last of A and C. All times come from the one monotonic clock of the
// machine, stamped by the peers on their events. Prints median and 99th percentile in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <json/reader.h>

#include "e2e/room/room_peer_client.h"
#include "e2e/service/im/im_room_peer.h"
#include "e2e/service_fixture.h"

namespace {

using room_test::RoomPeer;
using namespace std::chrono_literals;

constexpr char kRoom[] = "100001";
constexpr std::int64_t kChatRoom = 5000000001;
constexpr int kBareMembers = 20;

double Ms(std::int64_t us) { return static_cast<double>(us) / 1000.0; }

struct Stats {
  double median = 0;
  double p99 = 0;
};
Stats Summarise(std::vector<std::int64_t> us) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return {};
  const auto at = [&](double q) { return Ms(us[std::min(us.size() - 1, static_cast<size_t>(q * us.size()))]); };
  return {at(0.5), at(0.99)};
}

bool Fail(const std::string& what, RoomPeer* peer = nullptr) {
  std::fprintf(stderr, "room_protocol_bench: %s\n", what.c_str());
  if (peer) std::fprintf(stderr, "%s\n", peer->Transcript().c_str());
  return false;
}

struct Client {
  RoomPeer peer;
  std::string token;
};

bool StartClient(Client& client, const std::string& mobile) {
  if (!client.peer.Start()) return Fail("peer did not start");
  const Json::Value me = client.peer.Login(mobile);
  if (me.isNull()) return Fail("login " + mobile, &client.peer);
  client.token = me["token"].asString();
  client.peer.Send("voice real");
  client.peer.Send(std::string("join ") + kRoom);
  const Json::Value enter = client.peer.WaitFor("enter", 30s);
  if (enter["code"].asInt() != 200) return Fail("enter " + mobile, &client.peer);
  return true;
}

std::int64_t T(const Json::Value& event) { return event["t_us"].asInt64(); }

}  // namespace

int main(int argc, char** argv) {
  const int commands = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  talvo_test::ServiceFixture service;
  if (!service.Start()) return Fail(service.error()), 1;
  service.ExportClientEnvironment();
  talvo_test::SignedClient http(service, std::string(talvo::service::protocol::kAppSigningKey));

  Client a, b, c;
  if (!StartClient(a, "13800000001") || !StartClient(b, "13800000009") || !StartClient(c, "13800000011")) {
    return 1;
  }
  std::vector<talvo_test::Peer> bare;
  for (int i = 0; i < kBareMembers; ++i) {
    bare.push_back(talvo_test::LoginPeer(service, http, "13700000" + std::to_string(101 + i)));
    if (talvo_test::Code(bare.back().Enter(kChatRoom, "bare" + std::to_string(i))) != 200) {
      return Fail("bare member " + std::to_string(i) + " did not enter"), 1;
    }
  }
  std::string members_text;
  service.Ctl({"room-members", kRoom}, &members_text);
  Json::Value members;
  Json::Reader().parse(members_text, members);
  std::printf("members in room %s: %u\n", kRoom, members.size());

  // Commands: A mutes and unmutes seat 1 in turn.
  std::vector<std::int64_t> from_post, from_reply;
  for (int i = 0; i < commands; ++i) {
    const std::string code = i % 2 ? "06" : "05";
    a.peer.Send("cmd " + code + " relationIndex=1");
    const Json::Value sent = a.peer.WaitFor("cmd_sent");
    const Json::Value reply = a.peer.WaitFor("cmd_reply");
    if (!reply["ok"].asBool()) return Fail("command refused", &a.peer), 1;
    std::int64_t last = 0;
    for (Client* client : {&a, &b, &c}) {
      const Json::Value handled = client->peer.WaitFor("command", 15s, [&](const Json::Value& e) {
        return e["cmd"].asString() == code;
      });
      if (handled.isNull()) return Fail("command not handled", &client->peer), 1;
      last = std::max(last, T(handled));
    }
    from_post.push_back(last - T(sent));
    from_reply.push_back(last - T(reply));
  }

  // Baseline: B's texts, from B's send to the last receipt at A and C.
  std::vector<std::int64_t> texts;
  for (int i = 0; i < commands; ++i) {
    const std::string text = "bench" + std::to_string(i);
    b.peer.Send("text " + text);
    const Json::Value sent = b.peer.WaitFor("text_sent");
    std::int64_t last = 0;
    for (Client* client : {&a, &c}) {
      const Json::Value got = client->peer.WaitFor("msg", 15s, [&](const Json::Value& e) {
        return e["attach"].asString() == text;
      });
      if (got.isNull()) return Fail("text not received", &client->peer), 1;
      last = std::max(last, T(got));
    }
    texts.push_back(last - T(sent));
  }

  const Stats post = Summarise(from_post), reply = Summarise(from_reply), text = Summarise(texts);
  std::printf("%d commands, 3 windows + %d bare members\n", commands, kBareMembers);
  std::printf("command: post -> last dispatcher   median %.2f ms  p99 %.2f ms\n", post.median, post.p99);
  std::printf("command: reply -> last dispatcher  median %.2f ms  p99 %.2f ms\n", reply.median, reply.p99);
  std::printf("baseline text: send -> last receipt median %.2f ms  p99 %.2f ms\n", text.median, text.p99);
  // The target is the reply's: the post's time also holds the HTTPS request the text has not.
  std::printf("ratio command (reply) / text median: %.2f   (post) / text: %.2f\n",
              text.median > 0 ? reply.median / text.median : 0.0,
              text.median > 0 ? post.median / text.median : 0.0);
  for (Client* client : {&a, &b, &c}) client->peer.Stop();
  return 0;
}
