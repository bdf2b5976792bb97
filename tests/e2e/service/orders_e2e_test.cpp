// The service's dispatch orders and radio guard seats over HTTPS: the host's start, pages of
// 300 up to the players of the gender asked, the stop by its host with its reason, today's count
// and the audition records (listed by the operator); the more categories in groups (signed-in
// callers only) and every key of each push kept as it came; the players an order reaches set by
// the operator; the seat offers, a holder's own seats
// (expired and granted by the operator), a purchase (diamonds, 30 days, the ranking) and the
// refusals of bad input.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/service/service_suite.h"
#include <json/json.h>

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

const std::string kOrdersHost(p::kContentHost);
constexpr char kDispatchRoom[] = "100001";  // owned by 13800000001
constexpr char kRadioRoom[] = "100004";     // owned by 13800000008, seeded guards
constexpr char kOtherDispatchRoom[] = "100005";  // owned by 13800000009

// A missing member reads as an empty string, so a reply without "code" fails the comparison with
// "8000" as an ordinary mismatch.
std::string OrderCode(const HttpResult& r) { return r.json.get("code", "").asString(); }
std::string OrderMsg(const HttpResult& r) { return r.json.get("msg", "").asString(); }

// Adds the order requests to the service suite. Login gives the session token that the other
// helpers take, and TakeHostSeat has to come before Push, since a start by someone who is not the
// seated host is refused.
class OrdersE2e : public ServiceSuite {
 protected:
  // Uses EXPECT because gtest's ASSERT macros need a void function. After a failed login the test
  // goes on with whatever token the reply holds, so later failures may only be its echo.
  std::string Login(const std::string& mobile) {
    auto r = PasswordLoginRaw(mobile);
    EXPECT_EQ(OrderCode(r), "8000") << r.body;
    return r.json["result"]["token"].asString();
  }
  // An access token is passed for the audition record and count calls, which carry no "token"
  // among their parameters; the others leave it empty and name the caller in the body.
  HttpResult Post(std::string_view path, const Json::Value& params, const std::string& access = "") {
    return client_->Post(kOrdersHost, std::string(path), params, access);
  }
  // The caller seats himself: the same token goes in as the caller and as the new host. A failed
  // ASSERT leaves this helper only, and the test carries on.
  void TakeHostSeat(const std::string& room, const std::string& token) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["room_id"] = room;
    params["host_token"] = token;
    auto r = Post(p::kPathChangeHost, params);
    ASSERT_EQ(OrderCode(r), "8000") << r.body;
  }
  // Page "0" starts an order, and a later page continues the one named by id. Gender "1" asks for
  // men, "0" for women and "" for both. Page and id are strings so that malformed values can be
  // sent as well.
  HttpResult Push(const std::string& token, const std::string& page, const std::string& id,
                  const std::string& gender = "1") {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["ruzeRazoId"] = kDispatchRoom;
    params["catName"] = "王者荣耀";
    params["godGender"] = gender;
    params["page"] = page;
    params["dispatchId"] = id;
    return Post(p::kPathDispatchPush, params);
  }
  HttpResult Stop(const std::string& token, const std::string& id, const std::string& reason) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["dispatch_id"] = id;
    params["close_reason"] = reason;
    return Post(p::kPathDispatchStop, params);
  }
};

TEST_F(OrdersE2e, AHostPushesPagesOfThreeHundredStopsAndStartsANewOrder) {
  const std::string host = Login("13800000001");
  const std::string other = Login("13800000003");
  TakeHostSeat(kDispatchRoom, host);

  auto categories = Post(p::kPathDispatchCategory, Json::Value());
  ASSERT_EQ(OrderCode(categories), "8000") << categories.body;
  ASSERT_TRUE(categories.json["result"].isArray());
  ASSERT_FALSE(categories.json["result"].empty());
  EXPECT_FALSE(categories.json["result"][0]["cat_name"].asString().empty());
  EXPECT_TRUE(categories.json["result"][0]["price"].isArray());

  // Refused before any order exists, so this push must not appear in the count of four starts at
  // the end.
  EXPECT_EQ(OrderMsg(Push(other, "0", "")), std::string(p::kMsgNotHost));
  auto start = Push(host, "0", "");
  ASSERT_EQ(OrderCode(start), "8000") << start.body;
  const std::string id = start.json["result"]["dispatch_id"].asString();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(start.json["result"]["god_num"].asString(), "720") << "the seeded male players";
  // These two pushes are page 0 with no id, so each starts a further order beside the first. Women
  // alone are 760, and both genders together are 720 + 760 = 1480.
  EXPECT_EQ(Push(host, "0", "", "0").json["result"]["god_num"].asString(), "760");
  EXPECT_EQ(Push(host, "0", "", "").json["result"]["god_num"].asString(), "1480");

  // Pages 1 and 2 push players 300 to 719 of the same order; page 3 has nobody left.
  for (const char* page : {"1", "2"}) {
    auto next = Push(host, page, id);
    ASSERT_EQ(OrderCode(next), "8000") << page << next.body;
    EXPECT_EQ(next.json["result"]["dispatch_id"].asString(), id);
  }
  // With 300 players a page, page 2 covers 600 to 719 and page 3 would begin at 900, beyond the
  // 720 men. Being the next page in turn, it is answered as "all pushed", not as a bad page.
  EXPECT_EQ(OrderMsg(Push(host, "3", id)), std::string(p::kMsgAllPushed));
  EXPECT_EQ(OrderMsg(Push(host, "1", id)), std::string(p::kMsgBadPage)) << "a page pushed already";
  // Not a number, negative, empty, and a value too large for a 32-bit integer: all four get the
  // same refusal as a page out of turn.
  for (const char* page : {"abc", "-5", "", "99999999999"}) {
    EXPECT_EQ(OrderMsg(Push(host, page, id)), std::string(p::kMsgBadPage)) << page;
  }

  // The records of the order: its host only, types 2 and 3.
  auto record = [&](const std::string& access, const std::string& type) {
    Json::Value params(Json::objectValue);
    params["dispatchId"] = id;
    params["userToken"] = other;
    params["type"] = type;
    return Post(p::kPathAuditionRecord, params, access);
  };
  // The caller is known by the access token, while userToken names the player being recorded. Type
  // 2 goes before type 3 for the same player because the listing below expects the later one to
  // have replaced the earlier.
  EXPECT_EQ(OrderCode(record(SignedClient::AccessTokenOf(host), "2")), "8000");
  EXPECT_EQ(OrderCode(record(SignedClient::AccessTokenOf(host), "3")), "8000");
  // Sent after type 3, so the listing, which must still show 3, also proves that a refused type
  // changes nothing.
  EXPECT_EQ(OrderMsg(record(SignedClient::AccessTokenOf(host), "9")), std::string(p::kMsgBadAuditionType));
  EXPECT_EQ(OrderMsg(record(SignedClient::AccessTokenOf(other), "2")), std::string(p::kMsgNotHost));
  std::string listed;
  ASSERT_EQ(service_->Ctl({"audition-records", id}, &listed), 0) << listed;
  EXPECT_NE(listed.find(id + " " + other + " 3"), std::string::npos) << "a later type replaces: " << listed;
  // A listed line ends with its type, so " 2" before a line end would be the first record
  // surviving beside its replacement.
  EXPECT_EQ(listed.find(" 2\n"), std::string::npos) << listed;

  EXPECT_EQ(OrderMsg(Stop(other, id, "reward")), std::string(p::kMsgNotHost));
  EXPECT_EQ(OrderCode(Stop(host, id, "reward")), "8000");
  EXPECT_EQ(OrderMsg(Stop(host, id, "reward")), std::string(p::kMsgOrderEnded));
  // Page 2 was pushed earlier and would be out of turn too; the answer shows that an ended order
  // is reported ahead of a bad page.
  EXPECT_EQ(OrderMsg(Push(host, "2", id)), std::string(p::kMsgOrderEnded));

  // The window sends the last order's id with the next start: a new order.
  auto again = Push(host, "0", id);
  ASSERT_EQ(OrderCode(again), "8000");
  EXPECT_NE(again.json["result"]["dispatch_id"].asString(), id);

  Json::Value count_params(Json::objectValue);
  count_params["roomId"] = kDispatchRoom;
  count_params["hostToken"] = host;
  // Asked with another player's access token: the count belongs to the room and host named in the
  // parameters, and the asker need not be that host.
  auto count = Post(p::kPathDispatchCount, count_params, SignedClient::AccessTokenOf(other));
  ASSERT_EQ(OrderCode(count), "8000") << count.body;
  EXPECT_TRUE(count.json["result"]["dispatchNo"].isIntegral());
  // The four are the first order, the women's, the one for both genders and the one after the
  // stop. Pages 1 and 2 continue an order and add nothing, nor do the refused pushes.
  EXPECT_EQ(count.json["result"]["dispatchNo"].asInt(), 4) << "four starts today";
}

TEST_F(OrdersE2e, MoreCategoriesComeInGroupsAndEveryPushKeyIsKeptAsItCame) {
  // A different host and room from the first test, so the start made here stays out of that room's
  // count of four.
  const std::string host = Login("13800000009");
  TakeHostSeat(kOtherDispatchRoom, host);

  // The trade host's groups, for a signed-in caller only.
  const std::string trade(p::kTradeHost);
  Json::Value token(Json::objectValue);
  token["token"] = host;
  auto more = client_->Post(trade, std::string(p::kPathMoreOrderCategory), token);
  ASSERT_EQ(OrderCode(more), "8000") << more.body;
  const Json::Value& groups = more.json["result"];
  ASSERT_TRUE(groups.isArray());
  // At least two groups are needed for the grouping to show; the exact number is left open, so
  // categories can be added to the seed.
  ASSERT_GE(groups.size(), 2u);
  for (const Json::Value& group : groups) {
    EXPECT_FALSE(group["parent_cat_name"].asString().empty()) << group;
    ASSERT_TRUE(group["cat_list"].isArray()) << group;
    ASSERT_FALSE(group["cat_list"].empty()) << group;
    for (const Json::Value& category : group["cat_list"]) {
      EXPECT_FALSE(category["id"].asString().empty()) << category;
      EXPECT_FALSE(category["cat_name"].asString().empty()) << category;
    }
  }
  Json::Value stranger(Json::objectValue);
  stranger["token"] = "not-a-session";
  // An unknown session and a request with no token at all are both turned away; which code they
  // get is not fixed here.
  EXPECT_NE(OrderCode(client_->Post(trade, std::string(p::kPathMoreOrderCategory), stranger)), "8000");
  EXPECT_NE(OrderCode(client_->Post(trade, std::string(p::kPathMoreOrderCategory), Json::Value())), "8000");

  // A start and a continue with every key the window sends: kept under the order, page by page.
  ASSERT_EQ(service_->Ctl({"dispatch-players", "350", "760"}), 0);
  Json::Value params(Json::objectValue);
  params["token"] = host;
  params["catName"] = groups[0]["cat_list"][1]["cat_name"];
  params["playCategory"] = groups[0]["cat_list"][1]["id"];
  params["ruzeRazoId"] = kOtherDispatchRoom;
  params["godGender"] = "1";
  params["playCity"] = "全国";
  // Non-ASCII text and embedded quotes, so the comparison further down also covers the escaping on
  // the way into the store and out through the listing.
  params["memo"] = "来个大神 \"quoted\"";
  params["godType"] = "0";
  params["dispatchPriceId"] = "";
  params["page"] = "0";
  params["content"] = "";
  params["dispatchId"] = "";
  params["priceStart"] = "10";
  params["priceEnd"] = "-1";
  auto start = Post(p::kPathDispatchPush, params);
  ASSERT_EQ(OrderCode(start), "8000") << start.body;
  const std::string id = start.json["result"]["dispatch_id"].asString();
  EXPECT_EQ(start.json["result"]["god_num"].asString(), "350") << "as many men as the operator set";
  params["page"] = "1";
  params["dispatchId"] = id;
  ASSERT_EQ(OrderCode(Post(p::kPathDispatchPush, params)), "8000");
  params["page"] = "2";
  EXPECT_EQ(OrderMsg(Post(p::kPathDispatchPush, params)), std::string(p::kMsgAllPushed)) << "350 reached";
  // Puts back 720 and 760, the numbers that the first test's counts rest on.
  ASSERT_EQ(service_->Ctl({"dispatch-players", "720", "760"}), 0);

  std::string listed;
  ASSERT_EQ(service_->Ctl({"dispatch-pushes", id}, &listed), 0) << listed;
  std::vector<std::pair<int, Json::Value>> pushes;
  std::istringstream lines(listed);
  // A listed line is the order id, the page and then the keys as one JSON object, parted by
  // spaces. The first two are read as words and the rest of the line is taken whole, because the
  // JSON may hold spaces itself.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string order;
    int page = -1;
    in >> order >> page;
    std::string keys;
    std::getline(in, keys);
    Json::Value object;
    std::string errors;
    std::istringstream json(keys);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), json, &object, &errors) && object.isObject())
        << line << errors;
    EXPECT_EQ(order, id);
    pushes.emplace_back(page, object);
  }
  // Must stop the test on a mismatch, as the loop below indexes both entries.
  ASSERT_EQ(pushes.size(), 2u) << listed << "a refused page is not kept";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pushes[i].first, i);
    // Rebuilds what was sent from params, which still hold the refused page 2. The session token
    // is taken out because it is not kept. The start keeps the empty dispatchId it came with, not
    // the id it was given. Comparing whole objects catches a lost, changed or added key alike.
    Json::Value sent = params;
    sent.removeMember("token");
    sent["page"] = std::to_string(i);
    sent["dispatchId"] = i == 0 ? "" : id;
    EXPECT_EQ(pushes[i].second, sent) << "page " << i;
  }
  // A count that is not a number and a missing second count both make the command fail.
  EXPECT_NE(service_->Ctl({"dispatch-players", "x", "1"}), 0);
  EXPECT_NE(service_->Ctl({"dispatch-players", "5"}), 0);
}

TEST_F(OrdersE2e, GuardSeatsOfTheSeatedHostAreListedBoughtAndRanked) {
  const std::string host = Login("13800000008");
  const std::string silver = Login("13800000003");  // seeded: silver, 12 days
  const std::string buyer = Login("13800000007");   // 300 diamonds
  // The host must be seated first: a purchase names him by host_token and is refused for someone
  // who does not host the room.
  TakeHostSeat(kRadioRoom, host);

  auto config = Post(p::kPathSeatConfig, Json::Value());
  ASSERT_EQ(OrderCode(config), "8000");
  ASSERT_EQ(config.json["result"].size(), 3u);
  EXPECT_EQ(config.json["result"][0]["seatType"].asString(), "1");
  EXPECT_EQ(config.json["result"][0]["timeSpan"].asString(), "30");

  // Lists the seats that one player holds with this host, so each step below can look at the
  // effect of the one before.
  auto mine = [&](const std::string& token) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["host_token"] = host;
    auto r = Post(p::kPathMyGuardSeats, params);
    EXPECT_EQ(OrderCode(r), "8000") << r.body;
    return r.json["result"];
  };
  const Json::Value held = mine(silver);
  ASSERT_EQ(held.size(), 1u);
  // Levels are numbered 1 gold, 2 silver and 3 bronze, as the purchases and the ranking below bear
  // out.
  EXPECT_EQ(held[0]["seat_type"].asInt(), 2);
  EXPECT_EQ(held[0]["time_diff"].asString(), "12天");
  EXPECT_TRUE(mine(buyer).empty());
  // Expired by the operator: no seat is listed, and granted back it is.
  ASSERT_EQ(service_->Ctl({"guard-seat", "13800000008", "13800000003", "silver", "0"}), 0);
  EXPECT_TRUE(mine(silver).empty());
  // An unknown level fails, and the seat stays expired until the next command grants it again.
  EXPECT_NE(service_->Ctl({"guard-seat", "13800000008", "13800000003", "tin", "5"}), 0);
  ASSERT_EQ(service_->Ctl({"guard-seat", "13800000008", "13800000003", "silver", "12"}), 0);
  EXPECT_EQ(mine(silver).size(), 1u);

  auto buy = [&](const std::string& level, const std::string& host_token) {
    Json::Value params(Json::objectValue);
    params["token"] = buyer;
    params["room_id"] = kRadioRoom;
    params["seat_type"] = level;
    params["host_token"] = host_token;
    return Post(p::kPathBuyGuardSeat, params);
  };
  // All refusals come before the purchase. Had one of them made a seat, the buyer would not hold
  // exactly one bronze seat afterwards.
  EXPECT_EQ(OrderMsg(buy("1", host)), std::string(p::kMsgNotEnoughDiamonds)) << "gold costs 520";
  EXPECT_EQ(OrderMsg(buy("4", host)), std::string(p::kMsgBadGuardLevel));
  EXPECT_EQ(OrderMsg(buy("x", host)), std::string(p::kMsgBadGuardLevel));
  EXPECT_EQ(OrderMsg(buy("3", silver)), std::string(p::kMsgNotRadioHost)) << "not the host there";
  ASSERT_EQ(OrderCode(buy("3", host)), "8000");
  const Json::Value bought = mine(buyer);
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]["seat_type"].asInt(), 3);
  // The 30 days match the timeSpan offered in the seat configuration.
  EXPECT_EQ(bought[0]["time_diff"].asString(), "30天");

  Json::Value rank_params(Json::objectValue);
  rank_params["host_token"] = host;
  auto ranking = Post(p::kPathGuardList, rank_params);
  ASSERT_EQ(OrderCode(ranking), "8000");
  // The ranking may hold other guards, so the buyer is searched for; without this flag a ranking
  // that leaves him out would pass the loop unnoticed.
  bool listed = false;
  for (const Json::Value& entry : ranking.json["result"]) {
    if (entry["user_token"].asString() == buyer) {
      listed = true;
      // Here seat_type is an object with a string for each level, unlike the plain number in a
      // player's own seats.
      EXPECT_EQ(entry["seat_type"]["bronze"].asString(), "1");
      EXPECT_EQ(entry["seat_type"]["gold"].asString(), "0");
    }
  }
  EXPECT_TRUE(listed) << ranking.body;
}

}  // namespace
}  // namespace talvo_test
