// The emoji panel's choices and the rank page end to end, room_peer clients in one room of a
// real talvo-service. Emoji: a free one reaches every window as a row of its sender; a locked
// one only toasts; a priced one is offered, bought and then sent by the service; a game emoji's
// draw comes back from the service; the panel made anew after Escape 50 times. Ranks: the
// lists after gifts, one request per list within 10 s, and the own user heading a list marks
// his texts "isTop" "1".
#include <gtest/gtest.h>

#include <json/reader.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/room/room_peer_client.h"
#include "e2e/room/room_service_suite.h"

namespace {

using room_test::RoomPeer;
using namespace std::chrono_literals;

constexpr char kRoom[] = "100007";  // 音乐分享会, owner 13800000011, template 3
constexpr char kOwner[] = "13800000011";
constexpr char kBuyer[] = "13800000006";  // three emoji unlocked today, 鼓掌 not bought
constexpr char kGiver[] = "13800000001";  // 5000 diamonds, two unlocked, 鼓掌 bought but locked
constexpr char kLockedToast[] = "每天第一次进入聊天室可解锁两个动态表情";

struct Client {
  RoomPeer peer;
  std::string token;
};

class RoomEmojiRanksE2eTest : public room_test::RoomServiceSuite {
 protected:
  void Join(Client& client, const char* mobile) {
    ASSERT_TRUE(client.peer.Start());
    const Json::Value me = client.peer.Login(mobile);
    ASSERT_FALSE(me.isNull()) << client.peer.Transcript();
    client.token = me["token"].asString();
    client.peer.Send(std::string("join ") + kRoom);
    const Json::Value enter = client.peer.WaitFor("enter", 30s);
    ASSERT_EQ(enter["code"].asInt(), 200) << client.peer.Transcript();
    // The catalogue and the allowance the session fetched on entering.
    ASSERT_FALSE(client.peer.WaitForState([](const Json::Value& s) { return s["loaded"].asBool(); }, 20s).isNull());
  }
  // The next custom message `type` the peer receives from `from`.
  static Json::Value CustomFrom(RoomPeer& peer, int type, const std::string& from) {
    return peer.WaitFor("msg", 15s, [type, from](const Json::Value& m) {
      return m["custom_type"].asInt() == type && (from.empty() || m["from"].asString() == from);
    });
  }
  static bool RowFrom(RoomPeer& peer, const std::string& token) {
    return !peer
                .WaitForState(
                    [&token](const Json::Value& s) {
                      for (const Json::Value& sender : s["row_senders"]["msg_list_all"]) {
                        if (sender.asString() == token) return true;
                      }
                      return false;
                    },
                    15s)
                .isNull();
  }
  static int Requests(const Json::Value& state, const char* tag) { return state["requests"][tag].asInt(); }

  Client a_, b_, c_;
};

TEST_F(RoomEmojiRanksE2eTest, FreeLockedPricedAndGameEmojiEachGoTheirWay) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kOwner));
  ASSERT_NO_FATAL_FAILURE(Join(b_, kBuyer));

  // Free: the 316 from B reaches A, and A's window shows B's emoji row.
  b_.peer.Send("emoji 3");
  ASSERT_FALSE(CustomFrom(a_.peer, 316, b_.token).isNull()) << a_.peer.Transcript();
  EXPECT_TRUE(RowFrom(a_.peer, b_.token));

  // Locked (the owner unlocked none today): A's choice only toasts, nothing is sent.
  a_.peer.Send("emoji 4");
  ASSERT_FALSE(a_.peer.WaitFor("toast", 10s, [](const Json::Value& t) {
                        return t["text"].asString() == kLockedToast;
                      }).isNull())
      << a_.peer.Transcript();

  // Priced, not bought: the box; yes buys; the next choice is sent by the service (316 from B).
  b_.peer.Send("emoji 6");
  const Json::Value box = b_.peer.WaitFor("msgbox", 10s);
  ASSERT_FALSE(box.isNull()) << b_.peer.Transcript();
  EXPECT_NE(box["text"].asString().find("10钻石可以解锁 \"鼓掌\" 3天"), std::string::npos) << box;
  b_.peer.Send("answer yes");
  ASSERT_FALSE(b_.peer.WaitFor("toast", 10s, [](const Json::Value& t) {
                        return t["text"].asString() == "购买成功！";
                      }).isNull())
      << b_.peer.Transcript();
  // The allowance asked for again after the purchase marks 鼓掌 bought; then it goes through the
  // service, which tells the room.
  ASSERT_FALSE(b_.peer.WaitForState([](const Json::Value& s) {
                        for (const Json::Value& id : s["emoji_bought"]) {
                          if (id.asString() == "6") return true;
                        }
                        return false;
                      }, 15s).isNull())
      << b_.peer.Transcript();
  b_.peer.Send("emoji 6");
  const Json::Value sent = CustomFrom(a_.peer, 316, b_.token);
  ASSERT_FALSE(sent.isNull()) << b_.peer.Transcript();
  Json::Value envelope;
  ASSERT_TRUE(Json::Reader().parse(sent["attach"].asString(), envelope));
  EXPECT_EQ(envelope["data"]["emotion_id"].asString(), "6");

  // The purchase runs out: the service refuses (8056, its message toasted), the allowance asked
  // for again drops 鼓掌, and the next choice offers it for sale again.
  ASSERT_EQ(service_->Ctl({"emoji-purchase", kBuyer, "6", "0"}), 0);
  b_.peer.Send("emoji 6");
  ASSERT_FALSE(b_.peer.WaitFor("toast", 10s, [](const Json::Value& t) {
                        return t["text"].asString() == "该表情未购买或已过期";
                      }).isNull())
      << b_.peer.Transcript();
  ASSERT_FALSE(b_.peer.WaitForState([](const Json::Value& s) { return s["emoji_bought"].empty(); }, 15s).isNull())
      << b_.peer.Transcript();
  b_.peer.Send("emoji 6");
  ASSERT_FALSE(b_.peer.WaitFor("msgbox", 10s).isNull()) << b_.peer.Transcript();
  b_.peer.Send("answer no");

  // Game: the service draws; the room hears 316 with the result picture.
  b_.peer.Send("emoji 1");
  const Json::Value game = CustomFrom(a_.peer, 316, b_.token);
  ASSERT_FALSE(game.isNull()) << a_.peer.Transcript();
  ASSERT_TRUE(Json::Reader().parse(game["attach"].asString(), envelope));
  EXPECT_EQ(envelope["data"]["emotion_id"].asString(), "1");
  ASSERT_EQ(envelope["data"]["result_array"].size(), 1u) << envelope;
}

TEST_F(RoomEmojiRanksE2eTest, EscapeThenTheFaceButtonFiftyTimesMakesANewPanelEachTime) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kOwner));
  for (int i = 0; i < 50; ++i) {
    a_.peer.Send("emoji_panel show");
    ASSERT_FALSE(a_.peer.WaitForState([](const Json::Value& s) { return s["emoji_panel"]["visible"].asBool(); }, 10s)
                     .isNull())
        << i << a_.peer.Transcript();
    a_.peer.Send("emoji_panel escape");
    ASSERT_FALSE(a_.peer.WaitForState([](const Json::Value& s) { return !s["emoji_panel"]["open"].asBool(); }, 10s)
                     .isNull())
        << i << a_.peer.Transcript();
  }
  const Json::Value last = a_.peer.WaitForState([](const Json::Value& s) { return s["window"].asBool(); }, 5s);
  EXPECT_TRUE(last["window"].asBool()) << "the room window stands";
}

TEST_F(RoomEmojiRanksE2eTest, RanksAfterGiftsOneRequestPerListAndTheFirstsTextsMarkedTop) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kOwner));
  ASSERT_NO_FATAL_FAILURE(Join(c_, kGiver));
  c_.peer.Send("gift " + a_.token + " 2 0 1");
  ASSERT_TRUE(c_.peer.WaitFor("gift_reply")["ok"].asBool()) << c_.peer.Transcript();

  c_.peer.Send("ranks");
  c_.peer.Send("ranks");
  const Json::Value ranked = c_.peer.WaitForState(
      [](const Json::Value& s) {
        return s["ranks"]["richer"].size() == 1 && s["ranks"]["charm"].size() == 1;
      },
      15s);
  ASSERT_FALSE(ranked.isNull()) << c_.peer.Transcript();
  EXPECT_EQ(ranked["ranks"]["richer"][0]["token"].asString(), c_.token);
  EXPECT_EQ(ranked["ranks"]["richer"][0]["money"].asString(), "贡献10钻石");
  EXPECT_EQ(ranked["ranks"]["charm"][0]["token"].asString(), a_.token);
  EXPECT_EQ(ranked["ranks"]["charm"][0]["money"].asString(), "10魅力值");
  EXPECT_EQ(Requests(ranked, "api::GetRoomRicherRank"), 1);
  EXPECT_EQ(Requests(ranked, "api::GetRoomCharmRank"), 1);
  EXPECT_TRUE(ranked["richer_top"].asBool());

  // C heads the contribution list: his texts say so.
  c_.peer.Send("text 大家好");
  const Json::Value text = a_.peer.WaitFor("msg", 15s, [this](const Json::Value& m) {
    return m["type"].asInt() == 0 && m["from"].asString() == c_.token;
  });
  ASSERT_FALSE(text.isNull()) << a_.peer.Transcript();
  Json::Value ext;
  ASSERT_TRUE(Json::Reader().parse(text["ext"].asString(), ext));
  EXPECT_EQ(ext["isTop"].asString(), "1") << ext;
}

}  // namespace
