// The room protocol end to end with three clients: room_peer processes (the program's room
// session and room window with the real voice engines on silent input) A, owner and so manager
// of the room, B and C, against a real talvo-service. Room commands move users through the
// wait lists and onto and off the seats of every window; refusals reach nobody; gifts, chat,
// the chat mute, custom messages and a cut link reach every client as the service sends them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>
#include <string>

#include <json/writer.h>

#include "e2e/room/room_peer_client.h"
#include "e2e/room/room_service_suite.h"
#include "side_by_side.h"

namespace {

using room_test::RoomPeer;
using namespace std::chrono_literals;

// Demo data (service/README.md).
struct DemoRoom {
  const char* room_id;
  const char* owner;
};
constexpr DemoRoom kDispatch{"100001", "13800000001"};   // Zego, template 1
constexpr DemoRoom kBlindDate{"100002", "13800000006"};  // Agora, template 2
constexpr DemoRoom kMusic{"100007", "13800000011"};      // Zego, template 3
constexpr DemoRoom kRadio{"100004", "13800000008"};      // Agora, template 4
constexpr char kMutedToast[] = "您处于禁言状态，请5分钟后再进行此操作";
constexpr char kServiceAccount[] = "talvo_room_service";
constexpr int kGiftKind = 2;  // of the room message queue

struct Client {
  RoomPeer peer;
  std::string mobile;
  std::string token;
  std::string nickname;
};

class RoomThreePeerTest : public room_test::RoomServiceSuite {
 protected:

  // A logs in as the room's owner, B and C as the two members; all three enter the room.
  void EnterAll(const DemoRoom& room, const std::string& b_mobile, const std::string& c_mobile) {
    room_ = room;
    a_.mobile = room.owner;
    b_.mobile = b_mobile;
    c_.mobile = c_mobile;
    // Started and logged in side by side; into the room one after the other.
    std::vector<std::function<void()>> logins;
    for (Client* client : {&a_, &b_, &c_}) {
      logins.push_back([client] {
        ASSERT_TRUE(client->peer.Start());
        const Json::Value me = client->peer.Login(client->mobile);
        ASSERT_FALSE(me.isNull()) << client->peer.Transcript();
        client->token = me["token"].asString();
        client->nickname = me["nickname"].asString();
      });
    }
    talvo_test::SideBySide(logins);
    ASSERT_FALSE(HasFatalFailure()) << "a client's login";
    for (Client* client : {&a_, &b_, &c_}) {
      client->peer.Send("voice real");
      client->peer.Send(std::string("join ") + room.room_id);
      const Json::Value enter = client->peer.WaitFor("enter", 30s);
      ASSERT_FALSE(enter.isNull()) << client->peer.Transcript();
      ASSERT_EQ(enter["code"].asInt(), 200) << client->peer.Transcript();
    }
    // Everybody sees everybody before the first command.
    for (Client* client : {&a_, &b_, &c_}) {
      ASSERT_TRUE(WaitState(*client, [](const Json::Value& s) { return s["members"].size() >= 3; }))
          << client->peer.Transcript();
    }
  }

  // Posts a speak command as `by`; its reply.
  Json::Value Command(Client& by, const std::string& line) {
    by.peer.Send("cmd " + line);
    const Json::Value reply = by.peer.WaitFor("cmd_reply");
    EXPECT_FALSE(reply.isNull()) << by.peer.Transcript();
    return reply;
  }
  void Accepted(Client& by, const std::string& line) {
    const Json::Value reply = Command(by, line);
    ASSERT_TRUE(reply["ok"].asBool()) << line << ": " << reply;
  }
  // The next room command (312) each client's window received: the expected code, or fails.
  std::vector<Client*> AllOr(std::vector<Client*> clients) {
    return clients.empty() ? std::vector<Client*>{&a_, &b_, &c_} : clients;
  }
  void EveryoneHeard(const std::string& cmd, std::vector<Client*> clients = {}) {
    for (Client* client : AllOr(clients)) {
      const Json::Value heard = client->peer.WaitFor("command");
      ASSERT_FALSE(heard.isNull()) << "no 312 at " << client->mobile << "\n" << client->peer.Transcript();
      EXPECT_EQ(heard["cmd"].asString(), cmd) << client->mobile;
    }
  }
  bool WaitState(Client& client, const RoomPeer::Predicate& wanted) {
    return wanted(client.peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); }));
  }
  // Every client's state satisfies `wanted`.
  void EveryoneSees(const char* what, const RoomPeer::Predicate& wanted,
                    std::vector<Client*> clients = {}) {
    for (Client* client : AllOr(clients)) {
      EXPECT_TRUE(WaitState(*client, wanted)) << what << " at " << client->mobile << "\n"
                                              << client->peer.State();
    }
  }
  static const Json::Value& Guest(const Json::Value& state, int index) { return state["seats"][index + 1]; }
  static int Rows(const Json::Value& state, const char* list) { return state["rows"][list].asInt(); }
  static bool Waits(const Json::Value& state, const std::string& token) {
    for (const Json::Value& list : state["wait_lists"]) {
      for (const Json::Value& waiting : list["tokens"]) {
        if (waiting.asString() == token) return true;
      }
    }
    return false;
  }
  // The next message a client received of this custom type (0: a text).
  Json::Value NextMsg(Client& client, int custom_type) {
    return client.peer.WaitFor("msg", [custom_type](const Json::Value& msg) {
      return custom_type == 0 ? msg["type"].asInt() == 0 : msg["custom_type"].asInt() == custom_type;
    });
  }
  std::int64_t Balance(Client& client) {
    client.peer.Send("balance");
    const Json::Value balance = client.peer.WaitFor("balance");
    EXPECT_TRUE(balance["ok"].asBool()) << client.peer.Transcript();
    return std::stoll("0" + balance["diamond_amount"].asString());
  }

  DemoRoom room_{};
  Client a_, b_, c_;
};

TEST_F(RoomThreePeerTest, AMemberQueuesIsSeatedMutedAndLeavesTheSeatOnEveryWindow) {
  EnterAll(kDispatch, "13800000009", "13800000011");
  Accepted(b_, "01 seatType=5");
  EveryoneHeard("01");
  EveryoneSees("B in a wait list", [&](const Json::Value& s) { return Waits(s, b_.token); });

  // A's window reserves seat 2 for B and accepts him onto it.
  a_.peer.Send("take " + b_.token + " 2");
  EXPECT_EQ(a_.peer.State()["reservations"]["2"].asString(), b_.token);
  EveryoneHeard("03");
  EveryoneSees("B on seat 2 under his name", [&](const Json::Value& s) {
    return Guest(s, 2)["token"].asString() == b_.token && Guest(s, 2)["nickname"].asString() == b_.nickname &&
           !Waits(s, b_.token);
  });
  // The accept's user notice goes from A's client to the others.
  a_.peer.Send(R"(custom 301 {"command":"2","seat":"2","userId":")" + b_.token + R"("})");
  for (Client* other : {&b_, &c_}) {
    const Json::Value notice = NextMsg(*other, 301);
    ASSERT_FALSE(notice.isNull()) << other->peer.Transcript();
    EXPECT_EQ(notice["from"].asString(), a_.token);
  }
  EXPECT_TRUE(WaitState(b_, [](const Json::Value& s) { return s["publishing"].asBool(); }))
      << "the seated member's engine publishes";

  Accepted(a_, "05 relationIndex=2");
  EveryoneHeard("05");
  EveryoneSees("seat 2 muted", [](const Json::Value& s) { return Guest(s, 2)["host_muted"].asBool(); });
  EXPECT_TRUE(WaitState(b_, [](const Json::Value& s) { return s["mic_muted"].asBool(); }))
      << "the host's mute mutes B's engine";

  Accepted(b_, "09 seatIndex=2");
  EveryoneHeard("09");
  EveryoneSees("seat 2 empty", [](const Json::Value& s) {
    return Guest(s, 2)["token"].asString().empty() && Guest(s, 2)["state"].asInt() != 1;
  });
  EXPECT_TRUE(WaitState(b_, [](const Json::Value& s) { return !s["publishing"].asBool(); }))
      << "off the seat B no longer publishes";
  EXPECT_FALSE(a_.peer.State()["reservations"].isMember("2")) << "the seat's reservation is released";

  // The freed seat goes to the next member: A's window takes C onto it, the service agrees.
  Accepted(c_, "01 seatType=5");
  EveryoneHeard("01");
  EveryoneSees("C in a wait list", [&](const Json::Value& s) { return Waits(s, c_.token); });
  a_.peer.Send("take " + c_.token + " 2");
  EveryoneHeard("03");
  EveryoneSees("C on seat 2", [&](const Json::Value& s) { return Guest(s, 2)["token"].asString() == c_.token; });
  EXPECT_FALSE(a_.peer.Saw("error")) << a_.peer.Transcript();
}

TEST_F(RoomThreePeerTest, RefusedCommandsReachNoWindow) {
  EnterAll(kMusic, "13800000013", "13800000014");
  Accepted(a_, "07 relationIndex=1 relationToken=" + b_.token);
  EveryoneHeard("07");
  Accepted(a_, "10 relationIndex=4");
  EveryoneHeard("10");
  // Through the sender's window: the service's reason shows as its toast, and only there.
  const struct {
    const char* what;
    Client* by;
    std::string line;
    std::string toast;
  } refused[] = {
      {"a member mutes a seat", &b_, "05 relationIndex=1", "您没有权限执行该操作"},
      {"onto an occupied seat", &a_, "03 seatType=0 relationIndex=1 relationToken=" + c_.token, "该麦位已有人"},
      {"onto a locked seat", &a_, "03 seatType=0 relationIndex=4 relationToken=" + c_.token, "该麦位已关闭"},
  };
  for (const auto& r : refused) {
    r.by->peer.Send("window_cmd " + r.line);
    EXPECT_FALSE(r.by->peer.WaitFor("toast", [&](const Json::Value& t) {
      return t["text"].asString() == r.toast;
    }).isNull()) << r.what << "\n" << r.by->peer.Transcript();
  }
  const Json::Value junk = Command(a_, "07 relationIndex=x relationToken=" + c_.token);
  EXPECT_FALSE(junk["ok"].asBool()) << "seat index as junk: " << junk;
  EXPECT_EQ(junk["msg"].asString(), "麦位序号无效");
  // The next 312 anyone has is the marker: the refusals were broadcast to nobody.
  Accepted(a_, "06 relationIndex=3");
  EveryoneHeard("06");
  EveryoneSees("C nowhere, B still on seat 1", [&](const Json::Value& s) {
    return Guest(s, 1)["token"].asString() == b_.token && Guest(s, 4)["state"].asInt() == 2 &&
           Guest(s, 4)["token"].asString().empty();
  });
  for (const auto& r : refused) {
    for (Client* other : {&a_, &b_, &c_}) {
      if (other == r.by) continue;
      EXPECT_FALSE(other->peer.Saw("toast", [&](const Json::Value& t) { return t["text"].asString() == r.toast; }))
          << r.what << ": toast at " << other->mobile;
    }
  }
}

TEST_F(RoomThreePeerTest, AGiftReachesEveryClientOnceAndCostsTheGiver) {
  EnterAll(kMusic, "13800000013", "13800000009");
  const std::int64_t before = Balance(c_);
  c_.peer.Send("gift " + b_.token + " 2 10");
  const Json::Value reply = c_.peer.WaitFor("gift_reply");
  ASSERT_TRUE(reply["ok"].asBool()) << reply;
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value gift = NextMsg(*client, 303);
    ASSERT_FALSE(gift.isNull()) << client->peer.Transcript();
    EXPECT_EQ(gift["from"].asString(), kServiceAccount);
  }
  EXPECT_EQ(Balance(c_), before - 10);

  c_.peer.Send("gift " + b_.token + " 6 5200");
  const Json::Value too_dear = c_.peer.WaitFor("gift_reply");
  EXPECT_FALSE(too_dear["ok"].asBool()) << too_dear;
  EXPECT_EQ(Balance(c_), before - 10);
  // Nothing more was sent: after C's marker text, each client had exactly one 303.
  c_.peer.Send("text marker");
  for (Client* client : {&a_, &b_}) {
    const Json::Value marker = NextMsg(*client, 0);
    ASSERT_FALSE(marker.isNull()) << client->peer.Transcript();
    EXPECT_EQ(marker["attach"].asString(), "marker");
  }
  for (Client* client : {&a_, &b_, &c_}) {
    EXPECT_TRUE(client->peer.WaitFor("msg", 0ms, [](const Json::Value& m) {
      return m["custom_type"].asInt() == 303;
    }).isNull()) << "a second 303 at " << client->mobile;
  }
  // After the drain: one gift item through each queue, C's to B, and its row in the gift list;
  // the marker's row behind it in the chat list.
  EveryoneSees("the marker's row drained", [](const Json::Value& s) { return Rows(s, "msg_list_chat") == 1; });
  EveryoneSees("one gift row", [](const Json::Value& s) {
    return Rows(s, "msg_list_reward") == 1 && Rows(s, "msg_list_all") >= 2;
  });
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value item = client->peer.WaitFor("queue_item", 0ms, [](const Json::Value& e) {
      return e["kind"].asInt() == kGiftKind;
    });
    ASSERT_FALSE(item.isNull()) << client->peer.Transcript();
    EXPECT_EQ(item["from"].asString(), c_.token);
    EXPECT_EQ(item["to"].asString(), b_.token);
    EXPECT_EQ(item["gift_id"].asString(), "2");
    EXPECT_TRUE(client->peer.WaitFor("queue_item", 0ms, [](const Json::Value& e) {
      return e["kind"].asInt() == kGiftKind;
    }).isNull()) << "a second gift item at " << client->mobile;
  }
}

TEST_F(RoomThreePeerTest, ChatReachesTheOthersAndAMutedMemberGetsTheToast) {
  EnterAll(kRadio, "13800000013", "13800000014");
  a_.peer.Send("text 大家好 <b>hi</b>");
  const Json::Value own = a_.peer.WaitFor("send_result");
  ASSERT_FALSE(own.isNull()) << a_.peer.Transcript();
  EXPECT_EQ(own["code"].asInt(), 200);
  EXPECT_EQ(own["attach"].asString(), "大家好 <b>hi</b>");
  for (Client* other : {&b_, &c_}) {
    const Json::Value text = NextMsg(*other, 0);
    ASSERT_FALSE(text.isNull()) << other->peer.Transcript();
    EXPECT_EQ(text["attach"].asString(), "大家好 <b>hi</b>");
    EXPECT_EQ(text["from"].asString(), a_.token);
  }

  Accepted(a_, "16 relationToken=" + c_.token);
  EveryoneHeard("16");
  c_.peer.Send("text 还能说话吗");
  const Json::Value refused = c_.peer.WaitFor("send_result");
  ASSERT_FALSE(refused.isNull()) << c_.peer.Transcript();
  EXPECT_EQ(refused["code"].asInt(), 13004);
  EXPECT_FALSE(c_.peer.WaitFor("toast", [](const Json::Value& t) {
    return t["text"].asString() == kMutedToast;
  }).isNull()) << c_.peer.Transcript();
  Accepted(a_, "17 relationToken=" + c_.token);
  EveryoneHeard("17");
  c_.peer.Send("text 又能说话了");
  EXPECT_EQ(NextMsg(a_, 0)["attach"].asString(), "又能说话了") << "the muted text never arrived";
  // Rows, once B's closing text is drained behind everything before it: A's own text on its
  // result, C's refused one nowhere, not even at C.
  b_.peer.Send("text 结束");
  EXPECT_FALSE(NextMsg(a_, 0).isNull());
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value state = client->peer.WaitForState([&](const Json::Value& s) {
      const Json::Value& chat = s["row_senders"]["msg_list_chat"];
      return chat.size() > 0 && chat[chat.size() - 1].asString() == b_.token;
    });
    Json::Value expected(Json::arrayValue);
    for (const Client* sender : {&a_, &c_, &b_}) expected.append(sender->token);
    EXPECT_EQ(state["row_senders"]["msg_list_chat"], expected) << client->mobile;
  }
}

TEST_F(RoomThreePeerTest, AMembersServiceTypesAreRefusedOrIgnored) {
  EnterAll(kMusic, "13800000013", "13800000014");
  c_.peer.Send("custom 306 {}");
  const Json::Value refused = c_.peer.WaitFor("send_result");
  ASSERT_FALSE(refused.isNull()) << c_.peer.Transcript();
  EXPECT_EQ(refused["code"].asInt(), 403);
  // Sent by the operator with C's account as sender, it reaches everybody and closes nothing.
  std::string out;
  ASSERT_EQ(service_->Ctl({"room-custom", kMusic.room_id, "306", "{}", c_.mobile}, &out), 0) << out;
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value forged = NextMsg(*client, 306);
    ASSERT_FALSE(forged.isNull()) << client->peer.Transcript();
    EXPECT_EQ(forged["from"].asString(), c_.token);
  }
  // Then a text: once it arrives the forged message has long been handled.
  b_.peer.Send("text after");
  for (Client* client : {&a_, &c_}) EXPECT_FALSE(NextMsg(*client, 0).isNull());
  for (Client* client : {&a_, &b_, &c_}) {
    EXPECT_FALSE(client->peer.Saw("force_closed")) << client->mobile;
    EXPECT_TRUE(client->peer.State()["window"].asBool()) << client->mobile;
  }
  // The same type from the service's own account does close every window.
  ASSERT_EQ(service_->Ctl({"room-custom", kMusic.room_id, "306", "{}"}, &out), 0) << out;
  for (Client* client : {&a_, &b_, &c_}) {
    EXPECT_FALSE(client->peer.WaitFor("force_closed").isNull()) << client->peer.Transcript();
  }
}

TEST_F(RoomThreePeerTest, FaultyMessagesAndCommandsCrashNothingLockNothingAndSeatNobody) {
  EnterAll(kMusic, "13800000013", "13800000014");
  Accepted(a_, "07 relationIndex=1 relationToken=" + b_.token);
  EveryoneHeard("07");
  const std::string deep(5000, '[');
  std::string out;
  // Custom messages: not JSON, nested beyond the parser, a "type" of junk, payloads of another
  // type; from the service, and a service type from C's account.
  for (const std::string& text : {std::string("not json"), deep, std::string(R"({"type":"abc","data":{}})"),
                                  std::string(R"({"type":303,"data":"x"})"), std::string(R"({"type":406,"data":[1]})"),
                                  std::string(R"({"type":" 412x","data":7})"), "{\"type\":303,\"data\":" + deep}) {
    ASSERT_EQ(service_->Ctl({"room-raw", kMusic.room_id, text}, &out), 0) << out;
  }
  ASSERT_EQ(service_->Ctl({"room-raw", kMusic.room_id, R"({"type":303,"data":{"boss_token":"x"}})", c_.mobile}, &out), 0)
      << out;
  // Room commands: not JSON, nested beyond the parser, without "cmd", seat indexes that name no
  // seat, a take-on-seat without a token.
  const std::string c = c_.token;
  for (const std::string& ext :
       {std::string("not json"), deep, std::string("{}"), std::string(R"({"cmd":""})"),
        R"({"cmd":"07","nickname":"C","token":")" + c + R"(","seatIndex":""})",
        R"({"cmd":"07","nickname":"C","token":")" + c + R"(","seatIndex":"x"})",
        R"({"cmd":"07","nickname":"C","token":")" + c + R"(","seatIndex":"9"})",
        R"({"cmd":"03","nickname":"C","token":")" + c + R"(","seatIndex":"-1"})",
        std::string(R"({"cmd":"03","token":"","seatIndex":"2"})"), std::string(R"({"cmd":"05","seatIndex":"x"})"),
        R"({"cmd":"09","token":")" + c + R"(","seatIndex":"9"})", std::string(R"({"cmd":"20","seatIndex":"1","selectIndex":""})")}) {
    ASSERT_EQ(service_->Ctl({"room-command-raw", kMusic.room_id, ext}, &out), 0) << out;
  }
  // A real command behind them: once a window handled it, it handled them all.
  Accepted(a_, "06 relationIndex=3");
  for (Client* client : {&a_, &b_, &c_}) {
    EXPECT_FALSE(client->peer.WaitFor("command", [](const Json::Value& e) { return e["cmd"].asString() == "06"; })
                     .isNull())
        << client->peer.Transcript();
  }
  EveryoneSees("B alone on seat 1, no seat without a token", [&](const Json::Value& s) {
    for (int i = 0; i < 8; ++i) {
      const Json::Value& seat = Guest(s, i);
      const bool should_hold_b = i == 1;
      if ((seat["token"].asString() == b_.token) != should_hold_b) return false;
      if (!should_hold_b && seat["state"].asInt() == 1) return false;
    }
    return !Waits(s, c_.token);
  });
  // Nothing stuck: B's text behind everything becomes the last chat row, the queue empties, and
  // the one gift that went in is the service's faulty one, read as empty texts.
  b_.peer.Send("text 还在");
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value state = client->peer.WaitForState([&](const Json::Value& st) {
      const Json::Value& chat = st["row_senders"]["msg_list_chat"];
      return chat.size() > 0 && chat[chat.size() - 1].asString() == b_.token && st["queue_waiting"].asInt() == 0;
    });
    EXPECT_TRUE(state["window"].asBool()) << client->mobile << "\n" << client->peer.Transcript();
    const Json::Value& chat = state["row_senders"]["msg_list_chat"];
    ASSERT_GT(chat.size(), 0u) << client->mobile;
    EXPECT_EQ(chat[chat.size() - 1].asString(), b_.token) << client->mobile;
    const Json::Value gift = client->peer.WaitFor("queue_item", 0ms, [](const Json::Value& e) {
      return e["kind"].asInt() == kGiftKind;
    });
    ASSERT_FALSE(gift.isNull()) << client->mobile;
    EXPECT_EQ(gift["from"].asString(), "") << client->mobile;
    EXPECT_TRUE(client->peer.WaitFor("queue_item", 0ms, [](const Json::Value& e) {
      return e["kind"].asInt() == kGiftKind;
    }).isNull()) << "C's forged gift was queued at " << client->mobile;
    EXPECT_FALSE(client->peer.Saw("force_closed")) << client->mobile;
  }
}

TEST_F(RoomThreePeerTest, ABlindDateRoundEndsInAMutualMatchOnEveryClient) {
  EnterAll(kBlindDate, "13800000009", "13800000011");
  Accepted(a_, "07 relationIndex=0 relationToken=" + b_.token);  // a male seat
  EveryoneHeard("07");
  Accepted(a_, "07 relationIndex=2 relationToken=" + c_.token);  // a female seat
  EveryoneHeard("07");
  Accepted(a_, "18");
  EveryoneHeard("18");
  Accepted(a_, "19");
  EveryoneHeard("19");
  Accepted(b_, "20 seatIndex=0 relationIndex=2 relationToken=" + c_.token);
  EveryoneHeard("20");
  Accepted(c_, "20 seatIndex=2 relationIndex=0 relationToken=" + b_.token);
  EveryoneHeard("20");
  EveryoneSees("both choices on the seats", [](const Json::Value& s) {
    return Guest(s, 0)["selected_index"].asInt() == 2 && Guest(s, 2)["selected_index"].asInt() == 0;
  });
  Accepted(a_, "22");
  EveryoneHeard("22");
  Accepted(a_, "24 relationIndex=0 relationToken=" + b_.token);
  for (Client* client : {&a_, &b_, &c_}) {
    const Json::Value publish = client->peer.WaitFor("command");
    ASSERT_FALSE(publish.isNull()) << client->peer.Transcript();
    EXPECT_EQ(publish["cmd"].asString(), "24");
    EXPECT_EQ(publish["inLove"].asString(), "1");
    EXPECT_EQ(publish["selectIndex"].asString(), "2");
    const Json::Value heart = client->peer.WaitFor("heart_animation");
    ASSERT_FALSE(heart.isNull()) << client->peer.Transcript();
    EXPECT_EQ(heart["from"].asInt(), 0);
    EXPECT_EQ(heart["to"].asInt(), 2);
    const Json::Value match = client->peer.WaitFor("match");
    ASSERT_FALSE(match.isNull()) << client->peer.Transcript();
    EXPECT_EQ(match["tokens"][0].asString(), b_.token) << client->mobile << "\n" << client->peer.Transcript();
    EXPECT_EQ(match["tokens"][1].asString(), c_.token) << client->mobile << "\n" << client->peer.Transcript();
  }
}

TEST_F(RoomThreePeerTest, ACutLinkGivesUpTheSeatOnTheOtherWindows) {
  EnterAll(kDispatch, "13800000013", "13800000014");
  Accepted(a_, "07 relationIndex=3 relationToken=" + b_.token);
  EveryoneHeard("07");
  EveryoneSees("B seated", [&](const Json::Value& s) { return Guest(s, 3)["token"].asString() == b_.token; });
  std::string out;
  ASSERT_EQ(service_->Ctl({"cut", b_.mobile}, &out), 0) << out;
  for (Client* other : {&a_, &c_}) {
    const Json::Value out_notice = other->peer.WaitFor("member_out", [&](const Json::Value& e) {
      return e["id"].asInt() == 302 && e["operator"].asString() == b_.token;
    });
    EXPECT_FALSE(out_notice.isNull()) << other->peer.Transcript();
    const Json::Value gone = other->peer.WaitFor("command");
    ASSERT_FALSE(gone.isNull()) << other->peer.Transcript();
    EXPECT_EQ(gone["cmd"].asString(), "00");
    EXPECT_EQ(gone["token"].asString(), b_.token);
    EXPECT_EQ(gone["seatIndex"].asString(), "3");
  }
  EveryoneSees("seat 3 empty", [](const Json::Value& s) { return Guest(s, 3)["token"].asString().empty(); },
               {&a_, &c_});
}

}  // namespace
