// The service's follows and fans over HTTPS: the demo user's seeded follow list and fans pages,
// following and unfollowing (with the follows-back mark and the latest fan first), the black
// flag a follow may lift, the refusals, an answer the operator fails, and the user search.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/service/service_suite.h"
#include "platform/nim/protocol/im_talk_protocol.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Exercises the follow, fans and search endpoints of a running service by posting JSON to the
// content host and judging the code and result that come back. The list helpers build on Post and
// record a failure when the code is not 8000, while Post, Follow and Search hand back the raw
// reply so that refusals can be checked too. A session token is both the credential and the id of
// a person, so one Login result serves as sender, target and key into a list. Several tests count
// on the demo user's 60 follows and 23 fans, so a test that follows someone unfollows again at its
// end.
const std::string kFollowsHost(p::kContentHost);

// An object without a code reads as an empty string, so a comparison with "8000" fails as a plain
// mismatch.
std::string ReplyCode(const HttpResult& r) { return r.json.get("code", "").asString(); }

class FollowsE2e : public ServiceSuite {
 protected:
  // Uses EXPECT because gtest's ASSERT cannot be used in a method that returns a value. After a
  // refused login without a result the test therefore goes on with an empty token, since the
  // non-const operator[] fills in missing members as null.
  std::string Login(const std::string& mobile) {
    auto r = PasswordLoginRaw(mobile);
    EXPECT_EQ(ReplyCode(r), "8000") << r.body;
    return r.json["result"]["token"].asString();
  }
  HttpResult Post(std::string_view path, const Json::Value& params) {
    return client_->Post(kFollowsHost, std::string(path), params);
  }
  Json::Value FollowList(const std::string& token) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    auto r = Post(p::kPathFollowList, params);
    EXPECT_EQ(ReplyCode(r), "8000") << r.body;
    return r.json["result"]["list"];
  }
  // The page is a Json::Value so that a test can send it as text or as a number; the page size is
  // fixed at ten, sent as text.
  Json::Value FansPage(const std::string& token, const Json::Value& page) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["pageNo"] = page;
    params["pageSize"] = "10";
    auto r = Post(p::kPathFansList, params);
    EXPECT_EQ(ReplyCode(r), "8000") << r.body;
    return r.json["result"]["list"];
  }
  // One helper for both directions: the path decides between following and unfollowing, and
  // isCancelBlack is sent for a follow only, as the number 1 or 0. The reply is returned unjudged.
  HttpResult Follow(std::string_view path, const std::string& from, const std::string& to,
                    bool cancel_black = true) {
    Json::Value params(Json::objectValue);
    params["fromUser"] = from;
    params["toUser"] = to;
    if (path == p::kPathFollow) params["isCancelBlack"] = cancel_black ? 1 : 0;
    return Post(path, params);
  }
  HttpResult Search(const std::string& token, const std::string& keys, const std::string& page = "0",
                    const std::string& size = "100") {
    Json::Value params(Json::objectValue);
    params["keys"] = keys;
    params["token"] = token;
    params["pageno"] = page;
    params["pagesize"] = size;
    return Post(p::kPathSearchUsers, params);
  }
  // The nicknames found, in order.
  std::vector<std::string> Found(const std::string& token, const std::string& keys,
                                 const std::string& page = "0", const std::string& size = "100") {
    const HttpResult r = Search(token, keys, page, size);
    EXPECT_EQ(Code(r), "8000") << r.body;
    EXPECT_TRUE(r.json["result"]["user"].isArray()) << r.body;
    std::vector<std::string> nicknames;
    // Order and repeats are kept, so comparing two of these lists also catches a user found twice
    // or out of place.
    for (const auto& user : r.json["result"]["user"]) nicknames.push_back(user["nickname"].asString());
    return nicknames;
  }
  // The follow list's entry of that token, or null.
  static Json::Value Entry(const Json::Value& list, const std::string& token) {
    // Returns a copy, so the entry stays valid after the list it came from is gone, as when a test
    // passes a temporary FollowList result.
    for (const auto& entry : list) {
      if (entry["token"].asString() == token) return entry;
    }
    return Json::Value();
  }
};

TEST_F(FollowsE2e, TheDemoUserFollowsSixtyPeopleAndTwentyThreeFollowHimInPagesOfTen) {
  const std::string token = Login(ServiceFixture::kDemoMobile);
  const Json::Value follows = FollowList(token);
  ASSERT_EQ(follows.size(), 60u);
  std::set<std::string> nicknames;
  // Tokens of the people marked as following back, kept to be compared with the fans collected
  // further down.
  std::set<std::string> friends;
  for (const auto& entry : follows) {
    for (const char* key : {"token", "nickname", "avatar", "sign", "timeHint"}) {
      EXPECT_TRUE(entry[key].isString()) << key;
    }
    for (const char* key : {"vipLevel", "vipStatus", "gender", "age", "isFriend"}) {
      EXPECT_TRUE(entry[key].isInt()) << key;
    }
    EXPECT_TRUE(entry["godIcons"].isArray());
    EXPECT_FALSE(entry["timeHint"].asString().empty());
    nicknames.insert(entry["nickname"].asString());
    if (entry["isFriend"].asInt() == 1) friends.insert(entry["token"].asString());
  }
  // Names are looked up in a set, so a count of 1 means present, not unique. The empty nickname is
  // a legitimate entry and has to come through like the others.
  for (const char* nickname : {"Alice", "bob", "张伟", "123", "", "★星星"}) {
    EXPECT_EQ(nicknames.count(nickname), 1u) << nickname;
  }
  EXPECT_EQ(follows[0]["nickname"].asString(), "Alice") << "in the order he followed them";
  EXPECT_GT(follows[0]["age"].asInt(), 20);
  EXPECT_EQ(friends.size(), 23u);

  std::set<std::string> fans;
  std::vector<size_t> sizes;
  // Asks for one page more than the fans fill: 23 fans at ten a page give 10, 10 and 3, and the
  // fourth page has to be empty rather than an error.
  for (int page = 0; page < 4; ++page) {
    const Json::Value list = FansPage(token, std::to_string(page));
    sizes.push_back(list.size());
    for (const auto& fan : list) {
      // A fan is named under fansToken, unlike a follow list entry, and carries no follow-back
      // mark.
      EXPECT_FALSE(fan.isMember("token"));
      EXPECT_FALSE(fan.isMember("isFriend"));
      fans.insert(fan["fansToken"].asString());
    }
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 3, 0}));
  // The page sizes add up to 23 and this set must equal the 23 friends, so together the two checks
  // rule out a fan repeated across pages.
  EXPECT_EQ(fans, friends) << "each fan is followed back";
  EXPECT_EQ(FansPage(token, 1).size(), 10u) << "a number page is read as its text";
  EXPECT_EQ(FansPage(token, "-3"), FansPage(token, "0")) << "a page below 0 is page 0";
  // At ten a page this would start at entry 20,000,000,000, past what 32 bits hold, so an offset
  // computed in an int would wrap instead of giving an empty page.
  EXPECT_TRUE(FansPage(token, "2000000000").empty());
}

TEST_F(FollowsE2e, AFollowMakesTheLatestFanAndAFollowBackAFriendUntilUnfollowed) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string other = Login("13800000003");
  ASSERT_EQ(ReplyCode(Follow(p::kPathFollow, other, demo)), "8000");
  const Json::Value first_page = FansPage(demo, "0");
  ASSERT_FALSE(first_page.empty());
  EXPECT_EQ(first_page[0]["fansToken"].asString(), other);
  EXPECT_EQ(first_page[0]["nickname"].asString(), "阿澈");
  EXPECT_EQ(first_page[0]["timeHint"].asString(), "刚刚");
  EXPECT_EQ(ReplyCode(Follow(p::kPathFollow, other, demo)), "8000") << "following again changes nothing";
  // 23 seeded fans and one new one make pages of 10, 10 and 4; a second record from the repeated
  // follow would make the last page 5.
  EXPECT_EQ(FansPage(demo, "2").size(), 4u);

  // Gaining a fan must not add that person to one's own follow list; only the follow sent next
  // does.
  EXPECT_TRUE(Entry(FollowList(demo), other).isNull());
  ASSERT_EQ(ReplyCode(Follow(p::kPathFollow, demo, other)), "8000");
  const Json::Value mine = Entry(FollowList(demo), other);
  ASSERT_FALSE(mine.isNull());
  EXPECT_EQ(mine["isFriend"].asInt(), 1);
  EXPECT_EQ(FollowList(demo).size(), 61u);
  // The mark has to show from both sides, although only the demo user acted last.
  EXPECT_EQ(Entry(FollowList(other), demo)["isFriend"].asInt(), 1);

  ASSERT_EQ(ReplyCode(Follow(p::kPathUnFollow, other, demo)), "8000");
  // The demo user still follows the other account, so the entry stays and just its mark drops to
  // 0: it depends on the other side's follow.
  EXPECT_EQ(Entry(FollowList(demo), other)["isFriend"].asInt(), 0);
  EXPECT_TRUE(FollowList(other).empty());
  EXPECT_EQ(FansPage(demo, "2").size(), 3u);
  ASSERT_EQ(ReplyCode(Follow(p::kPathUnFollow, demo, other)), "8000");
  ASSERT_EQ(ReplyCode(Follow(p::kPathUnFollow, demo, other)), "8000") << "unfollowing again changes nothing";
  // Back at the seeded number, with the second unfollow having removed nobody else.
  EXPECT_EQ(FollowList(demo).size(), 60u);
}

TEST_F(FollowsE2e, AFollowWithIsCancelBlackLiftsTheFollowersBlackFlag) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string other = Login("13800000006");
  // Sends a message from the demo user to the other account by operator command and returns what
  // was printed. The exit code is ignored because the callers look for the result code in the
  // text.
  const auto message_to_other = [&] {
    Json::Value msg(Json::objectValue);
    msg[im_talk::kMsgToAccid] = other;
    msg[im_talk::kMsgType] = 0;
    msg[im_talk::kMsgBody] = "hi";
    std::string output;
    service_->Ctl({"message", ServiceFixture::kDemoMobile, CompactJson(msg)}, &output);
    return output;
  };
  // The flag is set by the other account against the demo user, the same direction as the follows
  // below: the one who follows is the one whose flag may be lifted.
  ASSERT_EQ(service_->Ctl({"black", "13800000006", ServiceFixture::kDemoMobile, "1"}), 0);
  EXPECT_NE(message_to_other().find(std::to_string(im_talk::kCodeBlacklisted)), std::string::npos);
  ASSERT_EQ(ReplyCode(Follow(p::kPathFollow, other, demo, false)), "8000");
  EXPECT_NE(message_to_other().find(std::to_string(im_talk::kCodeBlacklisted)), std::string::npos)
      << "isCancelBlack 0 leaves the flag";
  // The follow already exists from the step before, so the flag must be lifted even when the
  // follow itself adds nothing new.
  ASSERT_EQ(ReplyCode(Follow(p::kPathFollow, other, demo, true)), "8000");
  EXPECT_NE(message_to_other().find("200"), std::string::npos);
  ASSERT_EQ(ReplyCode(Follow(p::kPathUnFollow, other, demo)), "8000");
}

TEST_F(FollowsE2e, FollowsOfNobodyOrOneselfAndRequestsWithoutASessionAreRefused) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const HttpResult self = Follow(p::kPathFollow, demo, demo);
  EXPECT_EQ(ReplyCode(self), std::string(p::kCodeFailed));
  EXPECT_EQ(self.json["msg"].asString(), std::string(p::kMsgFollowSelf));
  // An unknown target is told as a missing user, whereas an unknown sender, checked next, counts
  // as an invalid session because fromUser is the sender's token.
  EXPECT_EQ(Follow(p::kPathFollow, demo, "nobody").json["msg"].asString(), std::string(p::kMsgUserNotFound));
  EXPECT_EQ(ReplyCode(Follow(p::kPathUnFollow, "nobody", demo)), std::string(p::kCodeTokenInvalid));
  Json::Value params(Json::objectValue);
  params["token"] = "nobody";
  EXPECT_EQ(ReplyCode(Post(p::kPathFollowList, params)), std::string(p::kCodeTokenInvalid));
  EXPECT_EQ(ReplyCode(Post(p::kPathFansList, params)), std::string(p::kCodeTokenInvalid));
  // An unchanged count shows that none of the refused requests left a trace in the list.
  EXPECT_EQ(FollowList(demo).size(), 60u);
}

TEST_F(FollowsE2e, TheOperatorFailsAPathsNextAnswerWithoutCarryingItOut) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::string other = Login("13800000007");
  // Arms a failure for the next request to this path alone; the second follow below has to succeed
  // without any command to switch it off.
  ASSERT_EQ(service_->Ctl({"fail-path", std::string(p::kPathFollow)}), 0);
  const HttpResult failed = Follow(p::kPathFollow, demo, other);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(ReplyCode(failed), std::string(p::kCodeInternal));
  EXPECT_TRUE(Entry(FollowList(demo), other).isNull()) << "the failed follow was not carried out";
  const HttpResult next = Follow(p::kPathFollow, demo, other);
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(ReplyCode(next), "8000");
  EXPECT_FALSE(Entry(FollowList(demo), other).isNull());
  ASSERT_EQ(ReplyCode(Follow(p::kPathUnFollow, demo, other)), "8000");
}

TEST_F(FollowsE2e, TheUserSearchFindsANumbersOwnerOrPartsOfNicknamesAndNobodyForNothing) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  using Names = std::vector<std::string>;
  // Each result is compared as a whole list, so the order matters too: for the shared character,
  // 小鹿主持 must be absent and 星河 must precede ★星星.
  const struct {
    std::string keys;
    Names found;
  } cases[] = {
      {"bob", {"bob"}},
      {"BOB", {"bob"}},
      {" bob\t", {"bob"}},  // blanks around the text are slips
      {"66001", {"小鹿主持"}},  // a public number
      {"星", {"星河", "★星星"}},
      {"13800000001", {}},  // never by mobile number
      {"", {}},
      {"   ", {}},
  };
  // The brackets make blank and empty search texts visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(Found(demo, c.keys), c.found) << "[" << c.keys << "]";
}

TEST_F(FollowsE2e, AUserFoundCarriesTheUserObjectAndTheAddFollowsKeysButNoMobile) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const HttpResult r = Search(demo, "alice");
  ASSERT_EQ(Code(r), "8000") << r.body;
  ASSERT_EQ(r.json["result"]["user"].size(), 1u) << r.body;
  const Json::Value alice = r.json["result"]["user"][0];
  // Relies on Alice being the first person the demo user followed. The entry is copied because the
  // list it is taken from is a temporary.
  const Json::Value entry = FollowList(demo)[0];
  EXPECT_EQ(alice["user_token"].asString(), entry["token"].asString());
  EXPECT_EQ(alice["token"].asString(), entry["token"].asString());
  EXPECT_EQ(alice["wek_no"].asString(), "66101");
  EXPECT_EQ(alice["avatar"].asString(), entry["avatar"].asString());
  EXPECT_EQ(alice["sign"].asString(), entry["sign"].asString());
  // Search sends gender and age as text while the follow list sends them as integers, so the
  // integer is converted before comparing.
  EXPECT_EQ(alice["gender"].asString(), std::to_string(entry["gender"].asInt()));
  EXPECT_EQ(alice["age"].asString(), std::to_string(entry["age"].asInt()));
  EXPECT_EQ(alice["time_hint"].asString(), "");
  EXPECT_TRUE(alice["god_icons"].isArray());
  EXPECT_FALSE(alice.isMember("mobile"));
  // Looks through the raw body, which would catch the number under whatever key it appeared.
  EXPECT_EQ(r.body.find("13700000101"), std::string::npos);

  const HttpResult god = Search(demo, "66001");
  EXPECT_EQ(god.json["result"]["user"][0]["god_icons"].size(), 2u) << god.body;
}

TEST_F(FollowsE2e, TheUserSearchComesInPagesAndRefusesAnUnknownSession) {
  const std::string demo = Login(ServiceFixture::kDemoMobile);
  const std::vector<std::string> all = Found(demo, "a");
  // More than ten matches guarantee at least three pages of five, so the paging below crosses page
  // borders.
  ASSERT_GT(all.size(), 10u);
  std::vector<std::string> paged;
  // The bound adds one page past the end: with 12 matches, pages 0 to 3 are asked for and bring 5,
  // 5, 2 and 0.
  for (int page = 0; page * 5 < static_cast<int>(all.size()) + 5; ++page) {
    const auto found = Found(demo, "a", std::to_string(page), "5");
    EXPECT_LE(found.size(), 5u);
    paged.insert(paged.end(), found.begin(), found.end());
  }
  // Joined pages must equal the single large answer exactly, so a gap, a repeat or an order that
  // changes between requests fails here.
  EXPECT_EQ(paged, all);
  EXPECT_EQ(Found(demo, "a", "-2", "5"), Found(demo, "a", "0", "5")) << "a page below 0 is page 0";
  EXPECT_EQ(Found(demo, "a", "0", "0"), all) << "no page size: a whole page";
  EXPECT_EQ(Found(demo, "a", "0", "5000"), all) << "at most 100";

  const HttpResult refused = Search("nobody", "a");
  EXPECT_EQ(Code(refused), std::string(p::kCodeTokenInvalid));
  EXPECT_FALSE(refused.json.isMember("result") && refused.json["result"].isMember("user"));
}

}  // namespace
}  // namespace talvo_test
