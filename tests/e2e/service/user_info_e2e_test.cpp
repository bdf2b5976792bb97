// The profiles the service gives of a user: the homepage's base information (every key as a
// text, hobbies, job, the categories with price, unit and orders), the simple profile's user id
// and whole categories, the system account that writes through `ctl message`, and the private
// chat benchmarks' history and sessions.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "e2e/service/service_suite.h"
#include "service/seed.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Drives a running service over HTTPS and compares its JSON replies field by field. In the
// fixture-based tests, a login comes first: its session token names the caller in later requests,
// and the client looks up the matching access token by it when signing. Those tests share one
// service and its data, while each gets a new client. The benchmark test stands apart: it starts
// its own service twice on one data folder and counts rows directly in the SQLite files.
std::string UserInfoCode(const HttpResult& r) { return r.json.get("code", "").asString(); }

// The first column of the first row of a query on a database of the service; -1 when unread.
long long CountIn(const std::filesystem::path& file, const std::string& query) {
  sqlite3* db = nullptr;
  // No count can be -1, so a failed open or query cannot pass for an empty table.
  long long count = -1;
  // Read-only mode doesn't create a missing file, so a wrong path gives -1 instead of a new empty
  // database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      count = sqlite3_column_int64(s, 0);
    }
    // Has to precede the close, which SQLite refuses while a statement is outstanding; on a null
    // statement it does nothing.
    sqlite3_finalize(s);
  }
  // Runs after a failed open too, since SQLite usually hands back a handle even then.
  sqlite3_close(db);
  return count;
}

class UserInfoE2e : public ServiceSuite {
 protected:
  // The login goes through the client's Post, which notes the access token under the session token
  // returned here. A refused login is reported but doesn't end the test.
  std::string Login(const std::string& mobile) {
    auto r = PasswordLoginRaw(mobile);
    EXPECT_EQ(UserInfoCode(r), "8000") << r.body;
    return r.json["result"]["token"].asString();
  }
  HttpResult Post(std::string_view path, const Json::Value& params) {
    return client_->Post(std::string(p::kContentHost), std::string(path), params);
  }
  // `own` is the asker and, sent as "token", also picks the access token for signing; `of` is only
  // the user looked at.
  HttpResult BaseInfo(const std::string& own, const std::string& of) {
    Json::Value params(Json::objectValue);
    params["token"] = own;
    params["user_token"] = of;
    return Post(p::kPathUserBaseInfo, params);
  }
  // Same roles as in BaseInfo under other keys: "fromToken" is also one the client looks up for
  // signing.
  HttpResult Profile(const std::string& own, const std::string& of) {
    Json::Value params(Json::objectValue);
    params["fromToken"] = own;
    params["toToken"] = of;
    return Post(p::kPathUserProfile, params);
  }
  // The token of the demo user's first followed person (Alice, who offers every category).
  std::string AliceToken(const std::string& demo) {
    Json::Value params(Json::objectValue);
    params["token"] = demo;
    auto r = Post(p::kPathFollowList, params);
    // Guards the reliance on list order. EXPECT is used because gtest's ASSERT macros can't be
    // used in a function that returns a value.
    EXPECT_EQ(r.json["result"]["list"][0]["nickname"].asString(), "Alice") << r.body;
    return r.json["result"]["list"][0]["token"].asString();
  }
};

TEST_F(UserInfoE2e, TheHomepageGivesEveryKeyAsTextWithTheCategoriesOffered) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string alice = AliceToken(demo);
  const HttpResult r = BaseInfo(demo, alice);
  ASSERT_EQ(UserInfoCode(r), "8000") << r.body;
  const Json::Value& info = r.json["result"];
  for (const char* key : {"token", "nickname", "avatar", "sign", "time_hint", "gender", "birthday",
                          "wek_no", "is_followed", "hobbies", "position"}) {
    // The type needs its own check: asString() below turns a number into text, so 1 and "1" would
    // compare equal.
    EXPECT_TRUE(info[key].isString()) << key << " in " << r.body;
  }
  EXPECT_EQ(info["token"].asString(), alice);
  EXPECT_EQ(info["nickname"].asString(), "Alice");
  EXPECT_EQ(info["wek_no"].asString(), "66101");
  EXPECT_EQ(info["gender"].asString(), "1");
  EXPECT_EQ(info["is_followed"].asString(), "1");
  EXPECT_EQ(info["time_hint"].asString(), "2024-03-01") << "the seeded follow began that day";
  EXPECT_EQ(info["hobbies"].asString(), "看电影、画画");
  EXPECT_EQ(info["position"].asString(), "设计师");
  // ASSERT, because fixed positions up to 7 are read next.
  ASSERT_EQ(info["god_icons"].size(), 8u) << r.body;
  const Json::Value& cats = info["god_model"]["cat_list"];
  ASSERT_EQ(cats.size(), 8u) << r.body;
  EXPECT_EQ(cats[0]["cat_name"].asString(), "王者荣耀");
  EXPECT_EQ(cats[7]["cat_name"].asString(), "哄睡");
  for (const Json::Value& cat : cats) {
    for (const char* key : {"cat_name", "cat_id", "price", "score", "memo", "status", "unit",
                            "unit_count", "cat_level"}) {
      EXPECT_TRUE(cat[key].isString()) << key << " in " << cat.toStyledString();
    }
    // std::stoi throws on text that doesn't start with a number, which also fails the test.
    EXPECT_GT(std::stoi(cat["price"].asString()), 0);
    EXPECT_GT(std::stoi(cat["unit_count"].asString()), 0);
    EXPECT_FALSE(cat["unit"].asString().empty());
  }
  // Position 0 means the address begins with this prefix.
  EXPECT_EQ(info["god_icons"][0].asString().find("https://img.talvo.example/"), 0u);
}

TEST_F(UserInfoE2e, ANotFollowedUserWithoutCategoriesOrHobbiesHasEmptyOnes) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string other = Login("13800000003");
  const HttpResult r = BaseInfo(demo, other);
  ASSERT_EQ(UserInfoCode(r), "8000") << r.body;
  const Json::Value& info = r.json["result"];
  EXPECT_EQ(info["is_followed"].asString(), "0");
  EXPECT_EQ(info["time_hint"].asString(), "");
  EXPECT_EQ(info["hobbies"].asString(), "");
  EXPECT_EQ(info["position"].asString(), "");
  // size() is 0 for a null value as well, so only the type check tells an empty list from a
  // missing key.
  EXPECT_TRUE(info["god_icons"].isArray());
  EXPECT_EQ(info["god_icons"].size(), 0u);
  EXPECT_TRUE(info["god_model"]["cat_list"].isArray());
  EXPECT_EQ(info["god_model"]["cat_list"].size(), 0u);

  // The demo user's own homepage: his categories and job.
  const HttpResult own = BaseInfo(demo, demo);
  EXPECT_EQ(own.json["result"]["position"].asString(), "主持人") << own.body;
  EXPECT_EQ(own.json["result"]["god_model"]["cat_list"].size(), 2u) << own.body;
}

// (Asked for by someone else's session token: caller_e2e_test.cpp.)
TEST_F(UserInfoE2e, TheHomepageOfNobodyIsRefused) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  EXPECT_EQ(UserInfoCode(BaseInfo(demo, "no-such-token")), std::string(p::kErrNoSuchUser));
  EXPECT_EQ(UserInfoCode(BaseInfo(demo, "")), std::string(p::kErrNoSuchUser));
  // The caller stays valid and only the type of "user_token" is wrong: a number must get the same
  // refusal as an unknown token.
  Json::Value mistyped(Json::objectValue);
  mistyped["token"] = demo;
  mistyped["user_token"] = 42;
  EXPECT_EQ(UserInfoCode(Post(p::kPathUserBaseInfo, mistyped)), std::string(p::kErrNoSuchUser));
}

TEST_F(UserInfoE2e, TheSimpleProfileCarriesTheUserIdAndWholeCategories) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string alice = AliceToken(demo);
  const HttpResult r = Profile(demo, alice);
  ASSERT_EQ(UserInfoCode(r), "8000") << r.body;
  const Json::Value& result = r.json["result"];
  EXPECT_EQ(result["userId"].asString(), "10101");
  const Json::Value& cats = result["godCatList"];
  ASSERT_EQ(cats.size(), 8u) << r.body;
  // Copied by value, since the reply it comes from is a temporary that ends with this statement.
  const Json::Value base = BaseInfo(demo, alice).json["result"]["god_model"]["cat_list"];
  for (Json::ArrayIndex i = 0; i < cats.size(); ++i) {
    const Json::Value& cat = cats[i];
    for (const char* key : {"catId", "catName", "catLogo", "propertyValue", "unit"}) {
      EXPECT_TRUE(cat[key].isString()) << key << " in " << cat.toStyledString();
    }
    for (const char* key : {"price", "originPrice", "has_discount"}) {
      EXPECT_TRUE(cat[key].isInt()) << key << " in " << cat.toStyledString();
    }
    EXPECT_TRUE(cat["discountRatio"].isDouble()) << cat.toStyledString();
    EXPECT_EQ(cat["catName"].asString(), base[i]["cat_name"].asString());
    // The price is an integer here but text on the homepage, hence the conversion. Pairing by
    // index requires both replies to list the categories in the same order.
    EXPECT_EQ(std::to_string(cat["price"].asInt()), base[i]["price"].asString());
    EXPECT_LE(cat["price"].asInt(), cat["originPrice"].asInt());
    // Checks both directions: a price of 80 against 100 needs the flag at 1, while 100 against 100
    // must not have it.
    EXPECT_EQ(cat["has_discount"].asInt() == 1, cat["price"].asInt() < cat["originPrice"].asInt());
  }
}

TEST_F(UserInfoE2e, TheSystemAccountLogsInUnderItsTokenAndWritesThroughTheOperator) {
  const std::string system = Login(std::string(talvo::service::kSystemMobile));
  EXPECT_EQ(system, std::string(talvo::service::kSystemAccountToken));
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  Json::Value msg(Json::objectValue);
  msg["to_accid"] = demo;
  msg["msg_type"] = 0;
  msg["msg_body"] = "系统消息";
  std::string output;
  EXPECT_EQ(service_->Ctl({"message", std::string(talvo::service::kSystemMobile),
                           Json::FastWriter().write(msg)}, &output), 0) << output;
  // Only the first three characters are compared, so whatever follows the code is free to vary.
  EXPECT_EQ(output.substr(0, 3), "200") << output;
}

// A service of its own, started with the benchmarks' options.
TEST(UserInfoBenchE2e, TheBenchmarkHistoryAndSessionsAreThereAndKeptOnARestart) {
  ServiceFixture service;
  service.set_extra_args({"--bench-history", "45", "--bench-sessions", "7"});
  ASSERT_TRUE(service.Start()) << service.error();
  const auto im_db = service.data_dir() / "im.db";
  // The outer parentheses matter: a condition appended with AND below must apply to both
  // directions, and AND binds tighter than OR.
  const std::string between =
      "SELECT COUNT(*) FROM talk_messages WHERE ((from_uid = 10001 AND to_uid = 10003) OR "
      "(from_uid = 10003 AND to_uid = 10001))";
  const std::string from_peers = "SELECT COUNT(*) FROM talk_messages WHERE to_uid = 10001 AND from_uid >= " +
                                 std::to_string(talvo::service::kBenchPeerFirstUid);
  EXPECT_EQ(CountIn(im_db, between), 45);
  // With 45 messages taken in turns, the side that opens holds one more: 23 against 22.
  EXPECT_EQ(CountIn(im_db, between + " AND from_uid = 10003"), 23) << "阿澈 writes first";
  EXPECT_EQ(CountIn(im_db, from_peers), 7);
  // The first process must end before another is started on the same folder.
  EXPECT_EQ(service.Stop(), 0);

  // Restarted with fewer peers: those kept have written already, the others are gone.
  ServiceFixture again(service.data_dir());
  again.set_extra_args({"--bench-sessions", "3"});
  ASSERT_TRUE(again.Start()) << again.error();
  // Still one message from each of the seven first peers: a second round from the three kept would
  // make 10, and dropping the others' messages would leave 3.
  EXPECT_EQ(CountIn(im_db, from_peers), 7);
  EXPECT_EQ(CountIn(service.data_dir() / "service.db",
                    "SELECT COUNT(*) FROM users WHERE uid >= " +
                        std::to_string(talvo::service::kBenchPeerFirstUid)),
            3);
  // The restart doesn't pass --bench-history, and the history must neither vanish nor grow.
  EXPECT_EQ(CountIn(im_db, between), 45);
  EXPECT_EQ(again.Stop(), 0);
}

}  // namespace
}  // namespace talvo_test
