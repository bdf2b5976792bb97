// Order bosses and their ratings at a real talvo-service: a user the host puts on the boss seat
// of a dispatch room while an order runs is told to every member as 406 with the order's id;
// only he rates it, once, 1 to 5 stars and at most 300 characters; the operator lists the
// rating. Put on a guest seat, or with no order running, nobody becomes a boss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

constexpr char kRatedRoom[] = "100005";
constexpr std::int64_t kRatedChatRoom = 5000000005;
constexpr char kRatedRoomOwner[] = "13800000009";

bool IsOrderMessage(const Json::Value& frame) {
  if (frame[im::kKeyType].asString() != room::kTypeSendMsg || frame[im::kKeyRequestId].asInt64() != 0) return false;
  Json::Value envelope;
  return Json::Reader().parse(frame[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString(), envelope) &&
         envelope["type"].asInt() == 406;
}

class OrderRatingsTest : public ServiceSuite {
 protected:
  Peer EnterRated(const std::string& mobile) {
    Peer peer = LoginPeer(*service_, *client_, mobile);
    EXPECT_EQ(Code(peer.Enter(kRatedChatRoom, "nick-" + mobile)), 200) << mobile;
    return peer;
  }
  Json::Value Post(std::string_view host, std::string_view path, const Json::Value& params) {
    return client_->Post(std::string(host), std::string(path), params).json;
  }
  Json::Value Command(const Peer& by, const std::string& cmd, const std::vector<std::pair<std::string, std::string>>& extra) {
    Json::Value params(Json::objectValue);
    params["token"] = by.token;
    params["roomId"] = kRatedRoom;
    params["cmd"] = cmd;
    for (const auto& [key, value] : extra) params[key] = value;
    return Post(p::kRoomHost, p::kPathSpeakCommand, params);
  }
  std::string StartOrder(const Peer& host) {
    Json::Value params(Json::objectValue);
    params["token"] = host.token;
    params["ruzeRazoId"] = kRatedRoom;
    params["catName"] = "王者荣耀";
    params["godGender"] = "1";
    params["page"] = "0";
    const Json::Value reply = Post(p::kContentHost, p::kPathDispatchPush, params);
    EXPECT_EQ(reply["code"].asString(), "8000") << reply;
    return reply["result"]["dispatch_id"].asString();
  }
  // The rating's reply: "" when accepted, else the refusal's text.
  std::string Rate(const Peer& by, const std::string& order, const std::string& score, const std::string& advise,
                   const std::string& room_id = kRatedRoom) {
    Json::Value params(Json::objectValue);
    params["token"] = by.token;
    params["roomId"] = room_id;
    params["orderId"] = order;
    params["score"] = score;
    params["advise"] = advise;
    const Json::Value reply = Post(p::kContentHost, p::kPathScoreOrder, params);
    return reply["code"].asString() == "8000" ? "" : reply["msg"].asString();
  }
  std::string Ratings() {
    std::string out;
    EXPECT_EQ(service_->Ctl({"order-ratings", kRatedRoom}, &out), 0) << out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(OrderRatingsTest, TheBossSeatedDuringAnOrderIsToldAndRatesItOnce) {
  Peer host = EnterRated(kRatedRoomOwner);
  Peer boss = EnterRated("13800000013");
  Peer guest = EnterRated("13800000014");
  ASSERT_EQ(Command(host, "13", {{"relationToken", host.token}})["mcode"].asString(), "200");

  // No order runs yet: the boss seat makes nobody a boss.
  ASSERT_EQ(Command(host, "07", {{"relationIndex", "0"}, {"relationToken", guest.token}, {"seatType", "4"}})["mcode"]
                .asString(),
            "200");
  ASSERT_EQ(Command(guest, "09", {{"seatIndex", "0"}})["mcode"].asString(), "200");

  const std::string order = StartOrder(host);
  ASSERT_FALSE(order.empty());
  // A guest seat makes nobody a boss either; the boss seat does, told to every member.
  ASSERT_EQ(Command(host, "07", {{"relationIndex", "1"}, {"relationToken", guest.token}, {"seatType", "5"}})["mcode"]
                .asString(),
            "200");
  ASSERT_EQ(Command(host, "07", {{"relationIndex", "0"}, {"relationToken", boss.token}, {"seatType", "4"}})["mcode"]
                .asString(),
            "200");
  for (Peer* peer : {&host, &boss, &guest}) {
    const Json::Value frame = peer->link->WaitFor(IsOrderMessage);
    ASSERT_FALSE(frame.isNull()) << "no 406 at " << peer->token;
    Json::Value envelope;
    Json::Reader().parse(frame[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString(), envelope);
    EXPECT_EQ(envelope["data"]["dispatch_id"].asString(), order) << envelope;
    EXPECT_EQ(envelope["data"]["boss_token"].asString(), boss.token) << envelope;
    EXPECT_FALSE(envelope["data"]["msg"].asString().empty()) << envelope;
  }

  // Refusals change nothing.
  struct Refused {
    const Peer* by;
    std::string order, score, advise, room, said;
  };
  const std::string long_advice(301, 'a');
  const std::string longest_chinese = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "好";
    return text;
  }();
  const Refused refused[] = {
      {&guest, order, "5", "", kRatedRoom, std::string(p::kMsgNotOrderBoss)},
      {&host, order, "5", "", kRatedRoom, std::string(p::kMsgNotOrderBoss)},
      {&boss, "nope", "5", "", kRatedRoom, std::string(p::kMsgOrderNotFound)},
      {&boss, order, "5", "", "100001", std::string(p::kMsgOrderNotFound)},
      {&boss, order, "0", "", kRatedRoom, std::string(p::kMsgBadScore)},
      {&boss, order, "6", "", kRatedRoom, std::string(p::kMsgBadScore)},
      {&boss, order, "", "", kRatedRoom, std::string(p::kMsgBadScore)},
      {&boss, order, "3a", "", kRatedRoom, std::string(p::kMsgBadScore)},
      {&boss, order, "-3", "", kRatedRoom, std::string(p::kMsgBadScore)},
      {&boss, order, "3", long_advice, kRatedRoom, std::string(p::kMsgAdviceTooLong)},
      {&boss, order, "3", longest_chinese + "好", kRatedRoom, std::string(p::kMsgAdviceTooLong)},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(Rate(*r.by, r.order, r.score, r.advise, r.room), r.said) << r.score << " " << r.order;
  }
  EXPECT_EQ(Ratings(), "none");

  // 300 characters are enough; the second rating is refused and the first kept.
  EXPECT_EQ(Rate(boss, order, "3", longest_chinese), "");
  EXPECT_EQ(Rate(boss, order, "5", "again"), std::string(p::kMsgAlreadyRated));
  EXPECT_EQ(Ratings(), order + " " + kRatedRoom + " " + boss.token + " 3 " + longest_chinese);
}

}  // namespace
}  // namespace talvo_test
