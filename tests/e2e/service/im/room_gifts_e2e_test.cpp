// A room's gifts on a real talvo-service: the catalogue's price charged for every recipient
// whatever the request says it costs, the refusals that take nothing and tell nobody, the free
// gifts' wait, the operator's diamonds, and red packets put in and grabbed.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"
#include "service/room/room_command_codes.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

constexpr char kRoomId[] = "100003";  // a plain room, owner 13800000007
// The IM link enters by this number, while gifts and operator commands use kRoomId. The two must
// name the same room, or recipients would count as absent.
constexpr std::int64_t kChatRoomId = 5000000003;

// The parser's verdict is dropped, so a caller learns of bad text only through the fields it then
// checks.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// Operator commands set up and read the balances, requests do the giving, and the peers' IM links
// show what the room was told. A refusal can thus be checked in its reply, in the diamonds and in
// the room.
class RoomGiftsTest : public ServiceSuite {
 protected:
  Peer Enter(const std::string& mobile) {
    Peer peer = LoginPeer(*service_, *client_, mobile);
    EXPECT_EQ(Code(peer.Enter(kChatRoomId, "nick-" + mobile)), 200) << mobile;
    return peer;
  }
  // The exit status is checked here, 0 unless a test expects a refusal and passes 1. Trailing
  // newlines are cut so that a printed balance or packet id can be compared or passed on as it
  // stands.
  std::string Ctl(const std::vector<std::string>& words, int expect = 0) {
    std::string output;
    EXPECT_EQ(service_->Ctl(words, &output), expect) << output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  // With no amount the command reads, with one it sets. Output that does not start with a number
  // makes stoll throw, which gtest reports as a failure of the test.
  std::int64_t Balance(const std::string& mobile) { return std::stoll(Ctl({"diamonds", mobile})); }
  // The amount is text so that the tests can send counts such as "+5" that are not plain numbers.
  Json::Value Reward(const Peer& from, const std::vector<std::string>& to, const std::string& gift,
                     const std::string& amount) {
    Json::Value params(Json::objectValue);
    params["token"] = from.token;
    params["room_id"] = kRoomId;
    params["gift_id"] = gift;
    params["amount"] = amount;
    params["diamond"] = "1";  // what the request says the gift costs: never believed
    // A single recipient goes in to_token and several go in to_token_array, never both. An empty
    // list sends neither key, which is how the gift to nobody is made.
    if (to.size() == 1) params["to_token"] = to[0];
    for (const std::string& token : to) {
      if (to.size() > 1) params["to_token_array"].append(token);
    }
    return client_->Post(std::string(p::kContentHost), std::string(p::kPathRewardMoney), params).json;
  }
  // The free path spells its keys giftId and to_user_token where the paid one has gift_id and
  // to_token, so the two bodies cannot be shared.
  Json::Value Free(const Peer& from, const Peer& to, const std::string& gift) {
    Json::Value params(Json::objectValue);
    params["token"] = from.token;
    params["room_id"] = kRoomId;
    params["giftId"] = gift;
    params["to_user_token"] = to.token;
    return client_->Post(std::string(p::kContentHost), std::string(p::kPathRewardFree), params).json;
  }
  // No room is sent: the packet's id and the grabber's token are all the service gets to find the
  // packet and check that he is a member of its room.
  Json::Value Grab(const Peer& by, const std::string& packet_id) {
    Json::Value params(Json::objectValue);
    params["packet_id"] = packet_id;
    params["token"] = by.token;
    params["access_token"] = SignedClient::AccessTokenOf(by.token);
    return client_
        ->PostRaw(std::string(p::kLegacyHost), std::string(p::kLegacyPath),
                  SignedClient::LegacyBody(std::string(p::kMethodGrabRedPacket), params,
                                           std::string(p::kLegacySigningSecret)),
                  {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}})
        .json;
  }
  // The next gift event (303 or 309) the peer hears, as its envelope.
  static Json::Value NextGift(Peer& peer) {
    const Json::Value frame = peer.link->WaitFor([](const Json::Value& f) {
      // The frame's type is checked before the attachment is parsed, so other frames are passed
      // over early. Room messages of other types are skipped as well, which lets a test count
      // gifts without minding what else the room hears.
      if (f[im::kKeyType].asString() != room::kTypeSendMsg) return false;
      const int type = Parse(f[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString())["type"].asInt();
      return type == 303 || type == 309;
    });
    return Parse(frame[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString());
  }
};

TEST_F(RoomGiftsTest, TheCataloguePriceIsChargedForEveryRecipientNeverTheRequestsDiamond) {
  Peer a = Enter("13800000007");
  Peer b = Enter("13800000006");
  Peer c = Enter("13800000001");
  ASSERT_EQ(Ctl({"diamonds", "13800000001", "5000"}), "5000");
  // Three roses (10 each) to A and B.
  const Json::Value reply = Reward(c, {a.token, b.token}, "2", "3");
  ASSERT_EQ(reply["code"].asString(), "8000") << reply;
  // 10 diamonds x 3 roses x 2 recipients is 60, and 5000 - 60 leaves 4940. The "1" that the
  // request gives as the cost plays no part.
  EXPECT_EQ(reply["result"]["balance"].asString(), "4940");
  EXPECT_EQ(Balance("13800000001"), 4940);
  // The room gets one event for each recipient, in the order of the request, and A hears both
  // though the second is for B. The charm is each one's own share, 3 x 10 = 30, not the 60
  // charged.
  for (const std::string& to : {a.token, b.token}) {
    const Json::Value heard = NextGift(a);
    EXPECT_EQ(heard["type"].asInt(), 303);
    EXPECT_EQ(heard["data"]["user_token"].asString(), to);
    EXPECT_EQ(heard["data"]["amount"].asString(), "3");
    EXPECT_EQ(heard["data"]["charm"].asString(), "30");
  }
  // The most in one event, the balance just enough.
  ASSERT_EQ(Ctl({"diamonds", c.token, "99999"}), "99999");
  // Gift 1 costs one diamond, so 99999 of them take exactly the 99999 set above. A balance may be
  // spent down to 0.
  EXPECT_EQ(Reward(c, {b.token}, "1", "99999")["result"]["balance"].asString(), "0");
  EXPECT_EQ(NextGift(a)["data"]["amount"].asString(), "99999");
}

TEST_F(RoomGiftsTest, TheAnimatedGiftsCarryTheirShippedAnimations) {
  Peer a = Enter("13800000007");
  Peer c = Enter("13800000001");
  ASSERT_EQ(Ctl({"diamonds", "13800000001", "10000"}), "10000");
  const std::pair<const char*, std::string> animated[] = {
      {"4", "4_effect.webp"}, {"5", "5_effect.webp"}, {"6", "6_effect.gif"}};
  for (const auto& [gift, file] : animated) {
    // Each gift's event is taken before the next gift is sent, which keeps the events in step with
    // the loop. ASSERT stops at a refusal, after which there would be no event to wait for.
    ASSERT_EQ(Reward(c, {a.token}, gift, "1")["code"].asString(), "8000") << gift;
    std::string url = NextGift(a)["data"]["animation_url"].asString();
    ASSERT_TRUE(url.ends_with("/gift/" + file)) << url;
    // The image host on the service's port.
    const std::string image_host = "https://" + std::string(p::kImageHost);
    // The port is inserted by counting the host's length from the front, so the URL must first be
    // known to begin with that host.
    ASSERT_EQ(url.rfind(image_host, 0), 0u) << url;
    url.insert(image_host.size(), client_->Port());
    const HttpResult served = client_->Get(url);
    EXPECT_EQ(served.status, 200) << url;
    // A WebP file has RIFF in bytes 0 to 3, a size in the next four and WEBP in bytes 8 to 11. The
    // length is tested first because compare throws when its start lies beyond the end of the
    // body.
    const bool webp = served.body.size() > 12 && served.body.compare(0, 4, "RIFF") == 0 &&
                      served.body.compare(8, 4, "WEBP") == 0;
    const bool gif = served.body.compare(0, 6, "GIF89a") == 0;
    EXPECT_TRUE(file.ends_with(".gif") ? gif : webp) << url;
  }
}

TEST_F(RoomGiftsTest, ARefusedGiftTakesNothingAndTellsNobody) {
  Peer a = Enter("13800000007");
  Peer c = Enter("13800000001");
  Peer away = LoginPeer(*service_, *client_, "13800000013");  // logged in, not in the room
  // 1000 diamonds put the two dear cases just where they are needed: 101 roses at 10 each cost
  // 1010, while 100 would still have been paid for.
  ASSERT_EQ(Ctl({"diamonds", "13800000001", "1000"}), "1000");
  struct Case {
    const char* what;
    std::vector<std::string> to;
    const char* gift;
    const char* amount;
    std::string_view msg;
  } cases[] = {
      {"to himself", {c.token}, "2", "1", p::kMsgGiftToSelf},
      {"himself among others", {a.token, c.token}, "2", "1", p::kMsgGiftToSelf},
      {"to someone not in the room", {away.token}, "2", "1", p::kMsgRecipientNotInRoom},
      {"to nobody known", {"no-such-token"}, "2", "1", p::kMsgUserNotFound},
      {"to nobody", {}, "2", "1", p::kMsgNoRecipient},
      {"a junk gift", {a.token}, "2'; --", "1", p::kMsgGiftNotFound},
      {"a free gift at the paid path", {a.token}, "101", "1", p::kMsgGiftNotFound},
      {"a count of none", {a.token}, "2", "0", p::kMsgBadGiftAmount},
      {"a count with a sign", {a.token}, "2", "+5", p::kMsgBadGiftAmount},
      {"a count too many", {a.token}, "2", "100000", p::kMsgBadGiftAmount},
      {"a castle beyond the balance", {a.token}, "6", "1", p::kMsgNotEnoughDiamonds},
      {"roses beyond the balance", {a.token}, "2", "101", p::kMsgNotEnoughDiamonds},
  };
  // The message is compared as well as the code, so a case refused for some other reason than its
  // own fails. The count of 100000 is one more than the largest accepted, 99999.
  for (const Case& k : cases) {
    const Json::Value reply = Reward(c, k.to, k.gift, k.amount);
    EXPECT_NE(reply["code"].asString(), "8000") << k.what;
    EXPECT_EQ(reply["msg"].asString(), k.msg) << k.what;
  }
  EXPECT_EQ(Balance("13800000001"), 1000) << "nothing taken";
  // The first gift A hears is the one after the refusals.
  ASSERT_EQ(Reward(c, {a.token}, "1", "7")["code"].asString(), "8000");
  // None of the refused cases has an amount of 7, so an event left by one of them would be heard
  // first and show a different number.
  EXPECT_EQ(NextGift(a)["data"]["amount"].asString(), "7");
  // 1000 less seven gifts at one diamond each.
  EXPECT_EQ(Balance("13800000001"), 993);
}

// The wait belongs to a giver and a gift together: B's second 101 is held back, while B's 102 and
// A's 101 go through.
TEST_F(RoomGiftsTest, AFreeGiftIsSentOncePerWaitForEachGiverAndGift) {
  Peer a = Enter("13800000007");
  Peer b = Enter("13800000006");
  // Read rather than set, since the test needs only that B's balance does not move.
  const std::int64_t before = Balance("13800000006");
  ASSERT_EQ(Free(b, a, "101")["code"].asString(), "8000");
  EXPECT_EQ(NextGift(a)["type"].asInt(), 309);
  const Json::Value again = Free(b, a, "101");
  EXPECT_EQ(again["msg"].asString(), p::kMsgFreeGiftWaiting) << again;
  EXPECT_EQ(Free(b, a, "102")["code"].asString(), "8000") << "another free gift waits on its own";
  EXPECT_EQ(NextGift(a)["data"]["gift_id"].asString(), "102");
  EXPECT_EQ(Free(a, b, "101")["code"].asString(), "8000") << "another giver too";
  EXPECT_EQ(Free(b, a, "1")["msg"].asString(), p::kMsgGiftNotFound) << "a paid gift is not free";
  EXPECT_EQ(Balance("13800000006"), before) << "free";

  // A wait the operator shortens is measured against the new length at once.
  Ctl({"free-gift-wait", "0"});
  EXPECT_EQ(Free(b, a, "101")["code"].asString(), "8000");
  Ctl({"free-gift-wait", "300"});
  // With the wait at 0 the last 101 went through, and that sending is the one now measured against
  // the restored 300 seconds.
  EXPECT_EQ(Free(b, a, "101")["msg"].asString(), p::kMsgFreeGiftWaiting);
}

TEST_F(RoomGiftsTest, TheOperatorReadsAndSetsDiamonds) {
  EXPECT_EQ(Ctl({"diamonds", "13800000009", "120"}), "120");
  EXPECT_EQ(Ctl({"diamonds", "13800000009"}), "120");
  // The last of these is beyond what 64 bits can hold, so it must be refused as a number out of
  // range and not wrapped or cut down to fit.
  for (const char* bad : {"-1", "abc", "1.5", "99999999999999999999"}) {
    Ctl({"diamonds", "13800000009", bad}, 1);
  }
  Ctl({"diamonds", "13899999999"}, 1);
  Ctl({"free-gift-wait", "-1"}, 1);
  EXPECT_EQ(Ctl({"diamonds", "13800000009"}), "120") << "unchanged by the refusals";
}

// B puts in 30 diamonds as three shares. A, C and D take them, E comes when nothing is left, and
// the sixth peer is logged in but outside the room.
TEST_F(RoomGiftsTest, ARedPacketIsGrabbedOnceItsCountdownIsOverOnceByEachMemberUntilItIsEmpty) {
  Peer a = Enter("13800000007");
  Peer b = Enter("13800000006");
  Peer c = Enter("13800000009");
  Peer d = Enter("13800000010");
  Peer e = Enter("13800000012");
  Peer away = LoginPeer(*service_, *client_, "13800000013");
  ASSERT_EQ(Ctl({"diamonds", "13800000006", "1000"}), "1000");
  // Keyed by the address of the peers, which are locals that outlive the maps. B is left out
  // because his balance is set above and followed as exact figures.
  const std::map<const Peer*, std::string> mobiles = {
      {&a, "13800000007"}, {&c, "13800000009"}, {&d, "13800000010"}, {&e, "13800000012"}};
  std::map<const Peer*, std::int64_t> before;
  for (const auto& [peer, mobile] : mobiles) before[peer] = Balance(mobile);

  // Not open for an hour: refused, nothing credited.
  const std::string later = Ctl({"red-packet", kRoomId, "13800000006", "50", "2", "3600"});
  // The command printed the packet's id, which is what Grab takes. If this refusal had credited A,
  // his balance check after the second packet would be off.
  EXPECT_EQ(Grab(a, later)["code"].asString(), p::kCodeRedPacketNotYet);

  const std::string now = Ctl({"red-packet", kRoomId, b.token, "30", "3", "0", "恭喜发财"});
  // The diamonds leave the giver when a packet is put in, not when it is grabbed: 1000 - 50 - 30
  // is 920, although the first packet is not open yet.
  EXPECT_EQ(Balance("13800000006"), 1000 - 50 - 30);
  // The room hears it with what its row and the packet element read.
  const Json::Value told = a.link->WaitFor([&](const Json::Value& f) {
    const Json::Value attach = Parse(f[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString());
    return attach["type"].asInt() == 409 && attach["data"]["packet_id"].asString() == now;
  });
  const Json::Value data = Parse(told[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString())["data"];
  EXPECT_EQ(data["countdown"].asString(), "0");
  EXPECT_EQ(data["from_token"].asString(), b.token);
  EXPECT_EQ(data["memo"].asString(), "恭喜发财");
  EXPECT_FALSE(data["from_nickname"].asString().empty());

  std::int64_t shared = 0;
  for (Peer* peer : {&a, &c, &d}) {
    const Json::Value got = Grab(*peer, now);
    // ASSERT, because the share is read as a number next and stoll would throw on a reply without
    // one.
    ASSERT_EQ(got["code"].asString(), "8000") << got;
    EXPECT_EQ(got["result"]["packet_id"].asString(), now);
    const std::int64_t diamonds = std::stoll(got["result"]["get_diamond"].asString());
    EXPECT_GE(diamonds, 1);
    // The split is not known beforehand, so each share is checked against the balance it was added
    // to and the sum against the 30 put in.
    EXPECT_EQ(Balance(mobiles.at(peer)), before[peer] + diamonds);
    shared += diamonds;
  }
  EXPECT_EQ(shared, 30) << "the shares make the whole";
  // The packet is empty for both, yet the answers differ: E never had a share and is told it is
  // empty, while A is told he has already grabbed. His own earlier grab counts before the
  // emptiness.
  const std::pair<const Peer*, std::string_view> refused[] = {
      {&e, p::kCodeRedPacketEmpty}, {&a, p::kCodeRedPacketAgain}};
  for (const auto& [peer, code] : refused) {
    const Json::Value reply = Grab(*peer, now);
    EXPECT_EQ(reply["code"].asString(), code) << reply;
    EXPECT_FALSE(reply["msg"].asString().empty());
  }
  EXPECT_EQ(Grab(away, now)["msg"].asString(), talvo::service::room_cmd::kMsgNotMember);
  EXPECT_EQ(Grab(a, "rp-none")["code"].asString(), p::kCodeRedPacketMissing);
  EXPECT_EQ(Balance("13800000012"), before[&e]) << "E got nothing";

  const std::string listed = Ctl({"red-packets", kRoomId});
  // "left" counts shares, not diamonds, and the amount stays what was put in: 50 with 2 left, then
  // 30 with 0 left. The giver is listed by token, though this packet was put in under his mobile.
  EXPECT_NE(listed.find(later + " " + b.token + " 50 left=2"), std::string::npos) << listed;
  EXPECT_NE(listed.find(now + " " + b.token + " 30 left=0"), std::string::npos) << listed;

  // What the operator may not put in.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"red-packet", kRoomId, "13800000006", "2", "3", "0"},
           {"red-packet", kRoomId, "13800000006", "0", "1", "0"},
           {"red-packet", kRoomId, "13800000006", "5", "1", "-1"},
           {"red-packet", kRoomId, "13800000006", "5", "1", "abc"},
           {"red-packet", kRoomId, "13800000006", "5000", "1", "0"},
           {"red-packet", "999999", "13800000006", "5", "1", "0"}}) {
    // Among these, 2 diamonds cannot give 3 shares at least one each, and 5000 is more than the
    // 920 B has left.
    Ctl(bad, 1);
  }
  EXPECT_EQ(Balance("13800000006"), 920) << "nothing taken by a refusal";
}

}  // namespace
}  // namespace talvo_test
