// The rooms' rankings and the priced and game emoji of a real talvo-service through bare IM
// links: rankings from the gifts (and the operator's totals) with the rank rows' keys, a
// purchase that takes diamonds and is then usable (316 to the room), 8056 for an emoji not held
// or run out, and a game emoji whose draw the room hears with its result picture.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"
#include "ruzerazo/session/records/emotion_info.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Requests over HTTP and operator commands name the room by this string, while entering it over IM
// takes kChatRoomId. Both must stay ids of one room, or the peers would listen in a room the gifts
// and emoji do not reach.
constexpr const char* kRoomId = "100007";
constexpr std::int64_t kChatRoomId = 5000000007;
constexpr const char* kOwner = "13800000011";

// The request id sets what the room sends apart from a frame that carries a request's own number.
// jsoncpp reads a missing member as 0, so a frame without an id passes as well.
bool IsRoomMsg(const Json::Value& frame) {
  return frame[im::kKeyType].asString() == room::kTypeSendMsg &&
         frame[im::kKeyRequestId].asInt64() == 0;
}

// The request helpers hand back the parsed reply without judging its code, so the same helper
// serves an accepted request and a refused one. Checking the code is left to each test.
class RoomEmojiRanksTest : public ServiceSuite {
 protected:
  // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and do not compile in
  // a function that returns one. A failed entry is therefore recorded and the test runs on.
  Peer Enter(const std::string& mobile) {
    Peer peer = LoginPeer(*service_, *client_, mobile);
    EXPECT_EQ(Code(peer.Enter(kChatRoomId, "nick-" + mobile)), 200) << mobile;
    return peer;
  }
  // The next custom message the peer hears: its envelope and its sender.
  Json::Value NextCustom(Peer& peer, std::string* from = nullptr) {
    // No type is filtered here, so a caller has to check the envelope's type itself. The
    // attachment is JSON held as text inside the frame's JSON, hence the second parse.
    const Json::Value msg = peer.link->WaitFor(IsRoomMsg)[im::kKeyData][room::kKeyMsg];
    if (from) *from = msg[room::kMsgFromId].asString();
    Json::Value envelope;
    Json::Reader().parse(msg[room::kMsgAttach].asString(), envelope);
    return envelope;
  }
  Json::Value Post(std::string_view path, const Json::Value& params) {
    return client_->Post(std::string(p::kContentHost), std::string(path), params).json;
  }
  // The page numbers are text so that a test can send junk such as "x". Pages count from 0: with
  // two rows and a page size of 1, page "1" is the second row.
  Json::Value Ranking(std::string_view path, const Peer& asker, const std::string& page_size = "20",
                      const std::string& page = "0") {
    Json::Value params(Json::objectValue);
    params["token"] = asker.token;
    params["room_id"] = kRoomId;
    params["data_type"] = "2";
    params["pageno"] = page;
    params["pagesize"] = page_size;
    return Post(path, params);
  }
  Json::Value Gift(const Peer& from, const Peer& to, const char* gift_id) {
    Json::Value params(Json::objectValue);
    params["token"] = from.token;
    params["room_id"] = kRoomId;
    params["gift_id"] = gift_id;
    params["amount"] = "1";
    params["to_token"] = to.token;
    return Post("/v1/chat/reward/money", params);
  }
  // Buying and using take the same body, and the path alone tells them apart. The "0" sent as
  // isHost is what the room's 316 is later checked to carry.
  Json::Value Emoji(std::string_view path, const Peer& by, const std::string& emoji_id) {
    Json::Value params(Json::objectValue);
    params["token"] = by.token;
    params["emojiId"] = emoji_id;
    params["roomId"] = kRoomId;
    params["isHost"] = "0";
    return Post(path, params);
  }
  // Unlike the other helpers this one goes to the legacy host, as a signed form body in which the
  // method is named beside the parameters. The room is a parameter so that a test can name one the
  // player has not entered.
  Json::Value GameResult(const Peer& by, const std::string& emoji_id, const std::string& room_id) {
    Json::Value params(Json::objectValue);
    params["emoji_id"] = emoji_id;
    params["room_id"] = room_id;
    params["is_host"] = "1";
    params["token"] = by.token;
    params["access_token"] = SignedClient::AccessTokenOf(by.token);
    return client_
        ->PostRaw(std::string(p::kLegacyHost), std::string(p::kLegacyPath),
                  SignedClient::LegacyBody(std::string(p::kMethodEmojiGameResult), params,
                                           std::string(p::kLegacySigningSecret)),
                  {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}})
        .json;
  }
  // A reply without the list gives an empty vector too, so an empty answer says nothing about
  // whether the request was accepted.
  std::vector<std::string> Bought(const Peer& peer) {
    Json::Value params(Json::objectValue);
    params["token"] = peer.token;
    std::vector<std::string> ids;
    const Json::Value reply = Post(p::kPathEmojiAllowance, params);
    for (const auto& bought : reply["result"]["buyEmojis"]) {
      ids.push_back(bought["emojiId"].asString());
    }
    return ids;
  }
};

// Two gifts fix both rankings: C gives B the dearer one and B gives the owner the cheaper. By
// diamonds received B comes before the owner, and by diamonds given C comes before B.
TEST_F(RoomEmojiRanksTest, RankingsFollowTheGiftsAndTheOperatorsTotals) {
  Peer owner = Enter(kOwner);
  Peer b = Enter("13800000006");
  Peer c = Enter("13800000007");
  EXPECT_EQ(Ranking(p::kPathCharmRank, owner)["result"].size(), 0u) << "no gift yet";
  ASSERT_EQ(Gift(c, b, "2")["code"].asString(), "8000");   // 10 diamonds
  ASSERT_EQ(Gift(b, owner, "1")["code"].asString(), "8000");

  const Json::Value charm = Ranking(p::kPathCharmRank, owner);
  ASSERT_EQ(charm["code"].asString(), "8000") << charm;
  ASSERT_EQ(charm["result"].size(), 2u) << charm;
  const Json::Value& first = charm["result"][0];
  // The type is tested, not just the value, because asString would quietly turn a number into text
  // and hide a figure sent as a JSON number.
  for (const char* key : {"token", "nickname", "avatar", "birthday", "gender", "is_auth",
                          "diamond_vip_level_v2", "diamond_vip_name_v2", "money", "is_redonline"}) {
    EXPECT_TRUE(first[key].isString()) << key << " in " << first;
  }
  EXPECT_EQ(first["token"].asString(), b.token);
  EXPECT_EQ(first["money"].asString(), "10");
  EXPECT_EQ(charm["result"][1]["token"].asString(), owner.token);
  const Json::Value richer = Ranking(p::kPathRicherRank, owner)["result"];
  ASSERT_EQ(richer.size(), 2u);
  EXPECT_EQ(richer[0]["token"].asString(), c.token);

  // Pages within the first 20; a page size out of 1..20 or junk reads as 20.
  EXPECT_EQ(Ranking(p::kPathCharmRank, owner, "1", "1")["result"][0]["token"].asString(), owner.token);
  // Two rows at one a page fill pages 0 and 1, so page 2 is past the end and has no rows.
  EXPECT_EQ(Ranking(p::kPathCharmRank, owner, "1", "2")["result"].size(), 0u);
  for (const char* size : {"0", "-3", "500", "x"}) {
    EXPECT_EQ(Ranking(p::kPathCharmRank, owner, size)["result"].size(), 2u) << size;
  }

  // The operator makes the owner first of the charm ranking: the room hears 402 naming him
  // (the gifts' 402 named B before).
  std::string output;
  ASSERT_EQ(service_->Ctl({"room-rank", kRoomId, "charm", kOwner, "500"}, &output), 0) << output;
  // C was in the room during the gifts, so their messages, among them a 402 naming B, may still be
  // waiting. The filter passes over these until the owner is named, which taking the next message
  // would not do.
  const Json::Value news = c.link->WaitFor([&owner](const Json::Value& frame) {
    if (!IsRoomMsg(frame)) return false;
    Json::Value envelope;
    Json::Reader().parse(frame[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString(), envelope);
    return envelope["type"].asInt() == 402 && envelope["data"]["new_top"].asString() == owner.token;
  });
  EXPECT_FALSE(news.isNull()) << "402 naming the owner";
  // The operator's figure replaces the sum from the gifts. The owner already had B's gift to his
  // name, so adding to it would have given more than 500.
  EXPECT_EQ(Ranking(p::kPathCharmRank, c)["result"][0]["money"].asString(), "500");
  EXPECT_NE(service_->Ctl({"room-rank", kRoomId, "fame", kOwner, "1"}), 0);
  EXPECT_NE(service_->Ctl({"room-rank", kRoomId, "charm", kOwner, "-1"}), 0);
  EXPECT_NE(service_->Ctl({"room-rank", "999999", "charm", kOwner, "1"}), 0);

  // Ranking fills in kRoomId itself, so the request for an unknown room is built by hand.
  Json::Value params(Json::objectValue);
  params["token"] = owner.token;
  params["room_id"] = "999999";
  EXPECT_EQ(Post(p::kPathCharmRank, params)["code"].asString(), "8001");
}

TEST_F(RoomEmojiRanksTest, APricedEmojiIsBoughtThenToldToTheRoomAnd8056WhenNotHeld) {
  Peer owner = Enter(kOwner);
  Peer buyer = Enter("13800000003");
  EXPECT_EQ(Emoji(p::kPathUseEmoji, buyer, "6")["code"].asString(), "8056") << "not bought yet";

  Json::Value balance_params(Json::objectValue);
  balance_params["token"] = buyer.token;
  // Each call asks the service afresh. The account is on the trade host, which the Post helper
  // does not reach.
  const auto balance = [&] {
    return client_->Post(std::string(p::kTradeHost), std::string(p::kPathAccount), balance_params)
        .json["result"]["diamond_amount"].asInt64();
  };
  const std::int64_t before = balance();
  const Json::Value bought = Emoji(p::kPathBuyEmoji, buyer, "6");
  ASSERT_EQ(bought["code"].asString(), "8000") << bought;
  EXPECT_EQ(balance(), before - 10);
  EXPECT_EQ(Bought(buyer), std::vector<std::string>{"6"});

  ASSERT_EQ(Emoji(p::kPathUseEmoji, buyer, "6")["code"].asString(), "8000");
  // The buyer is told as well as the owner, so the sender hears his own emoji come back from the
  // room.
  for (Peer* peer : {&owner, &buyer}) {
    std::string from;
    const Json::Value envelope = NextCustom(*peer, &from);
    EXPECT_EQ(envelope["type"].asInt(), 316) << envelope;
    EXPECT_EQ(from, buyer.token);
    // The data is read through the session's own record, which checks the keys as that reader
    // expects them and not just as the service writes them.
    const EmotionInfo emoji(envelope["data"]);
    EXPECT_EQ(emoji.token, buyer.token);
    EXPECT_EQ(emoji.emotion_id, "6");
    EXPECT_EQ(emoji.is_host, "0");
    // A priced emoji has no draw, so it carries no result picture, where a game emoji carries one.
    EXPECT_TRUE(emoji.result_array.empty());
  }

  // The operator's allowance is what the next reply says.
  ASSERT_EQ(service_->Ctl({"emoji-allowance", "13800000003", "4"}), 0);
  Json::Value allowance_params(Json::objectValue);
  allowance_params["token"] = buyer.token;
  EXPECT_EQ(Post(p::kPathEmojiAllowance, allowance_params)["result"]["emojiCount"].asString(), "4");
  EXPECT_NE(service_->Ctl({"emoji-allowance", "13800000003", "x"}), 0);

  // Run out: refused with 8056 and no longer in the bought list.
  ASSERT_EQ(service_->Ctl({"emoji-purchase", "13800000003", "6", "0"}), 0);
  EXPECT_EQ(Emoji(p::kPathUseEmoji, buyer, "6")["code"].asString(), "8056");
  EXPECT_TRUE(Bought(buyer).empty());

  struct Bad {
    const char* what;
    std::string_view path;
    std::string id;
    const char* code;
  };
  // The codes separate unknown from not held. Emoji 3 exists but is free: buying it is a bad
  // request, 8001, while using it by the priced path is 8056, as for any emoji not held. Emoji 99
  // is 8001 on both paths.
  for (const Bad& bad : {Bad{"unknown emoji bought", p::kPathBuyEmoji, "99", "8001"},
                         Bad{"empty id bought", p::kPathBuyEmoji, "", "8001"},
                         Bad{"free emoji bought", p::kPathBuyEmoji, "3", "8001"},
                         Bad{"free emoji used as priced", p::kPathUseEmoji, "3", "8056"},
                         Bad{"unknown emoji used", p::kPathUseEmoji, "99", "8001"}}) {
    EXPECT_EQ(Emoji(bad.path, buyer, bad.id)["code"].asString(), bad.code) << bad.what;
  }
  // Measured against the balance before the purchase, so the 10 is the price of that one purchase:
  // neither the use nor the refusals added to it.
  const std::int64_t after = balance();
  EXPECT_EQ(after, before - 10) << "no refusal took diamonds";
}

// The request names the emoji but no result, so the test can check only that the picture is one of
// the six, not which.
TEST_F(RoomEmojiRanksTest, AGameEmojiIsDrawnHereAndTheRoomHearsItsResultPicture) {
  Peer owner = Enter(kOwner);
  Peer player = Enter("13800000006");
  const Json::Value reply = GameResult(player, "1", kRoomId);
  ASSERT_EQ(reply["code"].asString(), "8000") << reply;
  for (Peer* peer : {&owner, &player}) {
    const Json::Value envelope = NextCustom(*peer);
    ASSERT_EQ(envelope["type"].asInt(), 316) << envelope;
    const EmotionInfo emoji(envelope["data"]);
    EXPECT_EQ(emoji.emotion_id, "1");
    EXPECT_EQ(emoji.emotion_type, "1");
    EXPECT_EQ(emoji.is_host, "1");
    // ASSERT, because element 0 is read next and has to exist.
    ASSERT_EQ(emoji.result_array.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(emoji.result_array[0], match,
                                  std::regex(R"(/static/emoji/1_result_([1-6])\.png$)")))
        << emoji.result_array[0];
    std::string url = emoji.result_array[0];
    const std::string image_host = "https://" + std::string(p::kImageHost);
    // An rfind at position 0 tests for a prefix. The insertion below counts from the front by the
    // host's length, so it would land in the wrong place if the URL began otherwise.
    ASSERT_EQ(url.rfind(image_host, 0), 0u) << url;
    // The picture's URL names the image host without a port, while the service under test is
    // reached on the client's. Putting the port straight after the host lets the same URL be
    // fetched here.
    url.insert(image_host.size(), client_->Port());
    EXPECT_EQ(client_->Get(url).status, 200) << "the picture is served";
  }
  EXPECT_NE(GameResult(player, "3", kRoomId)["code"].asString(), "8000") << "not a game emoji";
  // The player entered 100007 only, so the same emoji that was just drawn is refused for another
  // room.
  EXPECT_NE(GameResult(player, "1", "100001")["code"].asString(), "8000") << "not in that room";
}

}  // namespace
}  // namespace talvo_test
