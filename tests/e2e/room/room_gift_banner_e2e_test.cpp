// The gift banner and the user card end to end, three room_peer clients in one room of a real
// talvo-service. Banner: C's gifts to B come to A's window as 303 and show on its banner (the
// run's combo digits, the rebuild by another gift, the amount, the hiding 2 s after) and in its
// gift rows ("x10", "x3 组  x10"); room_peer's
// accept, reject, ban and add-host commands. Card: the actions by the viewer's rights, a text
// mute from the card and its lifting offered, a member gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "e2e/room/room_peer_client.h"
#include "e2e/room/room_service_suite.h"
#include "side_by_side.h"

namespace {

using room_test::RoomPeer;
using namespace std::chrono_literals;

constexpr char kRoom[] = "100007";  // 音乐分享会, owner 13800000011, template 3
constexpr char kOwner[] = "13800000011";
constexpr char kReceiver[] = "13800000006";
constexpr char kGiver[] = "13800000001";  // 5000 diamonds

struct Client {
  RoomPeer peer;
  std::string token;
};

// Starts each client and logs it in as its mobile, side by side; then they enter the room one
// after the other.
void JoinAll(const std::vector<std::pair<Client*, const char*>>& clients, const std::string& room) {
  std::vector<std::function<void()>> logins;
  for (const auto& entry : clients) {
    logins.push_back([client = entry.first, mobile = entry.second] {
      ASSERT_TRUE(client->peer.Start());
      const Json::Value me = client->peer.Login(mobile);
      ASSERT_FALSE(me.isNull()) << client->peer.Transcript();
      client->token = me["token"].asString();
    });
  }
  talvo_test::SideBySide(logins);
  ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "a client's login";
  for (const auto& entry : clients) {
    Client* client = entry.first;
    client->peer.Send("join " + room);
    const Json::Value enter = client->peer.WaitFor("enter", 30s);
    ASSERT_EQ(enter["code"].asInt(), 200) << client->peer.Transcript();
  }
}

class RoomGiftBannerTest : public room_test::RoomServiceSuite {
 protected:
  void EnterAll() {
    JoinAll({{&a_, kOwner}, {&b_, kReceiver}, {&c_, kGiver}}, kRoom);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Banner([](const Json::Value& s) { return s["members"].size() >= 3; }));
  }

  // Until A's state satisfies `wanted`.
  bool Banner(const RoomPeer::Predicate& wanted) {
    last_ = a_.peer.WaitForState(
        [&](const Json::Value& s) { return s["window"].asBool() && wanted(s); }, 30s);
    return wanted(last_);
  }
  void Give(const std::string& gift_id, const std::string& amount) {
    c_.peer.Send("gift " + b_.token + " " + gift_id + " 0 " + amount);
    const Json::Value reply = c_.peer.WaitFor("gift_reply");
    ASSERT_TRUE(reply["ok"].asBool()) << c_.peer.Transcript();
  }
  // The first banner A drew that satisfies `wanted`, once there is one (null otherwise).
  Json::Value Drawn(const RoomPeer::Predicate& wanted) {
    auto find = [&](const Json::Value& s) {
      for (const Json::Value& banner : s["banner_history"]) {
        if (wanted(banner)) return banner;
      }
      return Json::Value();
    };
    Banner([&](const Json::Value& s) { return !find(s).isNull(); });
    return find(last_);
  }
  // The digits of a state's banner, or of a banner itself.
  static std::vector<std::string> Digits(const Json::Value& state_or_banner) {
    const Json::Value& banner =
        state_or_banner.isMember("banner") ? state_or_banner["banner"] : state_or_banner;
    std::vector<std::string> digits;
    for (const Json::Value& d : banner["digits"]) digits.push_back(d.asString());
    return digits;
  }
  static std::vector<std::string> Slots(std::vector<std::string> digits) {
    while (digits.size() < 5) digits.push_back("");
    return digits;
  }

  Client a_, b_, c_;
  Json::Value last_;
};

TEST_F(RoomGiftBannerTest, ARunCountsOnTheBannerAnotherGiftRebuildsItAndItHidesTwoSecondsAfter) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(last_["banner"]["present"].asBool());
  EXPECT_FALSE(last_["banner"]["visible"].asBool()) << "hidden before any gift";

  // The run of gift 1 from C to B: 1, 2, 3 ... 12, each within the service's run window.
  for (int n = 1; n <= 12; ++n) {
    if (n == 12) {
      // The banner hides two seconds after its first drawing whatever the run does. Once it has
      // hidden, the run's next gift draws a new banner that starts at the service's count.
      ASSERT_TRUE(Banner([](const Json::Value& s) { return !s["banner"]["visible"].asBool(); }))
          << last_["banner"];
    }
    Give("1", "1");
    const std::string text = std::to_string(n);
    std::vector<std::string> expected;
    for (char digit : text) expected.push_back(std::string("lianji/") + digit + ".png");
    if (n == 1 || n == 2 || n == 3 || n == 12) {
      // Drawn once at least (it may hide again before A is asked: the history keeps it).
      const Json::Value drawn = Drawn([&](const Json::Value& b) {
        return b["visible"].asBool() && Digits(b) == Slots(expected);
      });
      ASSERT_FALSE(drawn.isNull()) << "combo " << n << ": " << last_["banner_history"];
      EXPECT_EQ(drawn["sign"].asString(), "lianji/x.png");
      EXPECT_EQ(drawn["receiver"].asString(), "月老");
      EXPECT_EQ(drawn["sender"].asString(), "小鹿主持");
      EXPECT_FALSE(drawn["amount_visible"].asBool()) << "an amount of 1";
    }
  }
  // It hides within a bound after the last gift, and its digits go.
  EXPECT_TRUE(Banner([](const Json::Value& s) { return !s["banner"]["visible"].asBool(); }))
      << last_["banner"];
  EXPECT_EQ(Digits(last_), Slots({}));

  // Another gift, of an amount of 10, rebuilds the banner at its own run's 1.
  Give("2", "10");
  EXPECT_TRUE(Banner([](const Json::Value& s) {
    return s["banner"]["visible"].asBool() && s["banner"]["gift_id"].asString() == "2";
  })) << last_["banner"];
  EXPECT_EQ(Digits(last_), Slots({"lianji/1.png"}));
  EXPECT_TRUE(last_["banner"]["amount_visible"].asBool());
  EXPECT_EQ(last_["banner"]["amount"].asString(), "x10");
}

TEST_F(RoomGiftBannerTest, GiftRowsShowTheRunAndTheGroupsOfTheEvent) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  // Ten gifts of one run, one at a time: the tenth row reads x10. A run of another gift, three
  // at a time: its tenth event reads x3 组  x10.
  for (int n = 1; n <= 10; ++n) ASSERT_NO_FATAL_FAILURE(Give("1", "1"));
  for (int n = 1; n <= 10; ++n) ASSERT_NO_FATAL_FAILURE(Give("3", "3"));
  EXPECT_TRUE(Banner([](const Json::Value& s) { return s["gift_counts"].size() >= 20; }))
      << last_["gift_counts"];
  const Json::Value& rows = last_["gift_counts"];
  ASSERT_GE(rows.size(), 20u);
  EXPECT_EQ(rows[0].asString(), "x1");
  EXPECT_EQ(rows[9].asString(), "x10");
  EXPECT_EQ(rows[10].asString(), "x3 组  x1");
  EXPECT_EQ(rows[19].asString(), "x3 组  x10");
}

TEST_F(RoomGiftBannerTest, TheBannerShowsForTwoSecondsWhateverComesWithinThem) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  // The clock A's peer stamps its banners with (the machine's monotonic clock), read before the
  // gift is given: A handles it after this.
  const std::int64_t given_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
  Give("3", "1");
  const Json::Value shown = Drawn([](const Json::Value& b) { return b["visible"].asBool(); });
  ASSERT_FALSE(shown.isNull()) << last_["banner_history"];
  Give("3", "1");  // within the two seconds: digits change, the hiding stays where it was
  // Timed on A's own clock, from the first drawing to the hiding.
  const Json::Value hidden = Drawn([&](const Json::Value& b) {
    return !b["visible"].asBool() && b["at_ms"].asInt64() > shown["at_ms"].asInt64();
  });
  ASSERT_FALSE(hidden.isNull()) << last_["banner_history"];
  // Two 1 s steps from A's handling of the first gift, which came after it was given.
  EXPECT_GE(std::chrono::milliseconds(hidden["at_ms"].asInt64() - given_ms), 2s)
      << "two 1 s steps after the first gift reached A";
  const auto lasted = std::chrono::milliseconds(hidden["at_ms"].asInt64() - shown["at_ms"].asInt64());
  EXPECT_LT(lasted, 5s) << "the second gift did not put it off by much";
}

TEST_F(RoomGiftBannerTest, AcceptAndRejectGoThroughTheWindowOfTheOwner) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  auto waits = [](const Json::Value& s, const std::string& token) {
    for (const Json::Value& list : s["wait_lists"]) {
      for (const Json::Value& t : list["tokens"]) {
        if (t.asString() == token) return true;
      }
    }
    return false;
  };
  auto seated = [](const Json::Value& s, const std::string& token) {
    for (const Json::Value& seat : s["seats"]) {
      if (seat["token"].asString() == token) return true;
    }
    return false;
  };
  for (Client* asker : {&b_, &c_}) {
    asker->peer.Send("cmd 01 seatType=0");
    ASSERT_TRUE(asker->peer.WaitFor("cmd_reply")["ok"].asBool()) << asker->peer.Transcript();
  }
  ASSERT_TRUE(Banner([&](const Json::Value& s) { return waits(s, b_.token) && waits(s, c_.token); }))
      << last_["wait_lists"];
  a_.peer.Send("accept " + b_.token);
  EXPECT_TRUE(Banner([&](const Json::Value& s) { return seated(s, b_.token) && !waits(s, b_.token); }))
      << last_["seats"];
  a_.peer.Send("reject " + c_.token);
  EXPECT_TRUE(Banner([&](const Json::Value& s) { return !waits(s, c_.token) && !seated(s, c_.token); }))
      << last_["wait_lists"];
  a_.peer.Send("accept nobody");
  EXPECT_FALSE(a_.peer.WaitFor("error").isNull()) << "no such wait-list member";
}

TEST_F(RoomGiftBannerTest, TheBanAndAddHostCommandsSendTheirRequests) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  a_.peer.Send("add_host " + b_.token);
  const Json::Value added = a_.peer.WaitFor("add_host_reply");
  EXPECT_TRUE(added["ok"].asBool()) << a_.peer.Transcript();
  c_.peer.Send("add_host " + b_.token);
  const Json::Value refused = c_.peer.WaitFor("add_host_reply");
  EXPECT_FALSE(refused["ok"].asBool());
  EXPECT_EQ(refused["msg"].asString(), "只有房主可以操作");

  a_.peer.Send("black " + c_.token + " 恶意刷屏");
  EXPECT_TRUE(a_.peer.WaitFor("black_reply")["ok"].asBool()) << a_.peer.Transcript();
  EXPECT_FALSE(c_.peer.WaitFor("exit", 10s).isNull()) << c_.peer.Transcript();
  EXPECT_TRUE(Banner([&](const Json::Value& s) {
    for (const Json::Value& m : s["members"]) {
      if (m["token"].asString() == c_.token) return false;
    }
    return true;
  })) << "C's row goes from A's list";
  const Json::Value requests = a_.peer.State()["requests"];
  EXPECT_EQ(requests["api::InBlack"].asInt(), 1) << requests;
  EXPECT_EQ(requests["api::AddHost"].asInt(), 1) << requests;
}

}  // namespace

namespace {

// The user card through room_peer's window: the dispatch room 100001 (owner 13800000001, admin
// 13800000003) with a plain member.
constexpr char kDispatchRoom[] = "100001";

class RoomUserCardTest : public room_test::RoomServiceSuite {
 protected:
  void EnterAll() {
    JoinAll({{&owner_, "13800000001"}, {&admin_, "13800000003"}, {&plain_, "13800000006"}}, kDispatchRoom);
    if (HasFatalFailure()) return;
    for (Client* client : {&owner_, &admin_, &plain_}) {
      ASSERT_FALSE(client->peer
                       .WaitForState([](const Json::Value& s) {
                         return s["window"].asBool() && s["members"].size() >= 3;
                       })
                       .isNull());
    }
  }
  // `by`'s card of `of`, as it shows; with an action, that action is clicked too.
  Json::Value Card(Client& by, const std::string& of, const std::string& action = "") {
    by.peer.Send("card " + of + (action.empty() ? "" : " " + action));
    const Json::Value card = by.peer.WaitFor("card", 15s);
    EXPECT_FALSE(card.isNull()) << by.peer.Transcript();
    if (!action.empty()) EXPECT_FALSE(by.peer.WaitFor("card_clicked").isNull()) << by.peer.Transcript();
    return card;
  }
  static std::vector<std::string> Actions(const Json::Value& card) {
    std::vector<std::string> names;
    for (const Json::Value& a : card["actions"]) names.push_back(a["name"].asString());
    return names;
  }
  static std::string ActionText(const Json::Value& card, const std::string& name) {
    for (const Json::Value& a : card["actions"]) {
      if (a["name"].asString() == name) return a["text"].asString();
    }
    return "";
  }

  Client owner_, admin_, plain_;
};

TEST_F(RoomUserCardTest, TheCardOffersWhatTheViewersRightsAllow) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  struct Case {
    const char* what;
    Client* by;
    Client* of;
    int rights;
    std::vector<std::string> actions;
  } cases[] = {
      {"own card", &owner_, &owner_, 1, {}},
      {"admin on the owner: no kick", &admin_, &owner_, 1, {}},
      {"owner on an admin", &owner_, &admin_, 1 | 8, {"kick_out", "black"}},
      {"owner on a listener", &owner_, &plain_, 1 | 4 | 8, {"mute_words", "kick_out", "black"}},
      {"admin on a listener", &admin_, &plain_, 1 | 4 | 8, {"mute_words", "kick_out", "black"}},
      {"a listener on the owner", &plain_, &owner_, 1, {}},
  };
  for (const Case& c : cases) {
    const Json::Value card = Card(*c.by, c.of->token);
    EXPECT_EQ(card["rights"].asInt(), c.rights) << c.what;
    EXPECT_EQ(Actions(card), c.actions) << c.what;
    EXPECT_EQ(card["grid_height"].asInt(), c.actions.empty() ? 0 : 60) << c.what;
    EXPECT_EQ(card["follow"].asBool(), c.by != c.of) << c.what << ": no follow on the own card";
    EXPECT_FALSE(card["xiamai"].asBool()) << c.what << ": nobody is seated";
    EXPECT_TRUE(card["online"].asBool()) << c.what;
  }
}

TEST_F(RoomUserCardTest, MutingFromTheCardSends16AndTheNextCardOffersToLiftIt) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  const Json::Value before = Card(owner_, plain_.token, "mute_words");
  EXPECT_EQ(ActionText(before, "mute_words"), "禁言");
  const Json::Value heard = plain_.peer.WaitFor("command", [](const Json::Value& c) {
    return c["cmd"].asString() == "16";
  });
  ASSERT_FALSE(heard.isNull()) << plain_.peer.Transcript();
  const Json::Value after = Card(owner_, plain_.token);
  EXPECT_TRUE(after["text_muted"].asBool());
  EXPECT_EQ(ActionText(after, "mute_words"), "解除禁言");
}

TEST_F(RoomUserCardTest, AMemberGoneGetsTheToastAndNoKick) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  plain_.peer.Send("leave");
  ASSERT_FALSE(owner_.peer
                   .WaitForState([&](const Json::Value& s) {
                     for (const Json::Value& m : s["members"]) {
                       if (m["token"].asString() == plain_.token) return false;
                     }
                     return true;
                   })
                   .isNull());
  const Json::Value card = Card(owner_, plain_.token, "kick_out");
  EXPECT_FALSE(card["online"].asBool());
  EXPECT_FALSE(owner_.peer.WaitFor("toast", [](const Json::Value& t) {
                 return t["text"].asString() == "该用户已离开房间";
               }).isNull())
      << owner_.peer.Transcript();
  EXPECT_EQ(owner_.peer.State()["requests"]["api::SeverKickOut"].asInt(), 0) << "nothing sent";
}

TEST_F(RoomUserCardTest, BlacklistedFromTheCardTheMemberLeavesAndStaysOutUntilLifted) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  Card(owner_, plain_.token, "black");
  owner_.peer.Send("black_reason 0");
  ASSERT_FALSE(owner_.peer.WaitFor("black_reason_chosen").isNull()) << owner_.peer.Transcript();
  const Json::Value exit = plain_.peer.WaitFor("exit", 15s);
  ASSERT_FALSE(exit.isNull()) << plain_.peer.Transcript();
  // The window's chain bans him and kicks him out of the chat room at once; whichever reaches
  // the service first, he leaves once, for the ban.
  EXPECT_EQ(exit["reason"].asInt(), 5) << exit;
  EXPECT_FALSE(exit["text"].asString().empty());
  EXPECT_EQ(owner_.peer.State()["requests"]["api::InBlack"].asInt(), 1);

  // Back in: refused while listed, let in once the owner lifts the ban. The kick may put him out
  // before the ban's own request is carried out: his next try waits for the ban.
  EXPECT_TRUE(service_->WaitForOutput("room blacklist 13800000006 in " + std::string(kDispatchRoom)));
  plain_.peer.Send(std::string("join ") + kDispatchRoom);
  EXPECT_FALSE(plain_.peer.WaitFor("open_error", 30s).isNull()) << plain_.peer.Transcript();
  owner_.peer.Send("out_black " + plain_.token);
  EXPECT_TRUE(owner_.peer.WaitFor("out_black_reply")["ok"].asBool()) << owner_.peer.Transcript();
  plain_.peer.Send(std::string("join ") + kDispatchRoom);
  const Json::Value back = plain_.peer.WaitFor("enter", [](const Json::Value& e) {
    return e["code"].asInt() == 200;
  }, 30s);
  EXPECT_FALSE(back.isNull()) << plain_.peer.Transcript();
}

}  // namespace
