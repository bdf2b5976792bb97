// What talvo-service answers against what the client reads: every key the client's records
// read from the replies of the login and lobby flows is sent, with a JSON type that the
// client's reading rules turn into the meant value (a flag sent as text would read false, a
// number that is no number would read 0), and the replies parse into the records the flows
// then use.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "common/json/json_read.h"
#include "e2e/service/service_suite.h"
#include "login/context/room_tab_store.h"
#include "login/records/account_info.h"
#include "login/records/room_info.h"
#include "login/records/room_summary.h"
#include "login/records/room_tab.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_emoji.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// How the client reads a key, and so which JSON types carry its value.
enum class Read { kText, kInt, kFlag, kList, kObject };

// One expected key and the way it is read. The key tables below are lists of these, built from
// string literals.
struct Key {
  const char* name;
  Read read;
};

// Tells whether a value survives the client's way of reading it, which is looser than comparing
// types: the number 5000 passes as text, and the text "5000" passes as a number.
bool Readable(const Json::Value& value, Read read) {
  // A number in text needs a digit at its start, after optional blanks and one sign: " -12" and
  // "8001a" pass, while "", "-" and "a1" fail. Static, so the pattern is compiled once for the
  // many keys checked.
  static const std::regex kLeadingNumber(R"(^\s*[+-]?\d)");
  switch (read) {
    case Read::kText:
      return value.isString() || value.isIntegral();
    case Read::kInt:
      return value.isIntegral() ||
             (value.isString() && std::regex_search(value.asString(), kLeadingNumber));
    // Text is refused here even when it looks like a flag: "1" passes as kInt but not as kFlag.
    case Read::kFlag:
      return value.isBool() || value.isIntegral();
    case Read::kList:
      return value.isArray();
    case Read::kObject:
      return value.isObject();
  }
  // Reached only by a value outside the enum; a new kind of reading needs its own case above or
  // its keys will fail.
  return false;
}

// Every key is present and readable as the client reads it.
void ExpectKeys(const Json::Value& object, std::initializer_list<Key> keys, const std::string& what) {
  // A fatal failure leaves this helper but not the test that called it, so callers go on with
  // their later checks.
  ASSERT_TRUE(object.isObject()) << what << ": " << object.toStyledString();
  for (const Key& key : keys) {
    // Not fatal, so one run lists all the missing keys of an object. The test on the next line
    // spares a missing key a second report about its type.
    EXPECT_TRUE(object.isMember(key.name)) << what << " lacks \"" << key.name << "\"";
    if (object.isMember(key.name)) {
      EXPECT_TRUE(Readable(object[key.name], key.read))
          << what << " \"" << key.name << "\" = " << object[key.name].toStyledString();
    }
  }
}

// Short names for the key tables below, where each key is paired with one of them.
constexpr Read T = Read::kText;
constexpr Read I = Read::kInt;
constexpr Read F = Read::kFlag;
constexpr Read L = Read::kList;
constexpr Read O = Read::kObject;

// Shared by the room list and the enter-room reply, which must both fill the same RoomInfo record.
// A key that the record starts to read belongs in this table.
void ExpectRoomKeys(const Json::Value& room, const std::string& what) {
  ExpectKeys(room,
             {{"room_id", T}, {"room_title", T}, {"room_tag", T}, {"tag_color", T},
              {"theme_border", T}, {"city_name", T}, {"create_time", T}, {"vNum", T},
              {"password", T}, {"top_color", T}, {"top_title", T}, {"host_token", T},
              {"host_nickname", T}, {"superManager", T}, {"admin_list", L}, {"seatFrameUrl", T},
              {"backgroundUrl", T}, {"mixed", T}, {"total_income", T}, {"user_model", O},
              {"room_no", T}, {"templet", I}, {"chat_room_id", I}, {"status", I},
              {"people_limit", I}, {"online_user_count", T}, {"is_top", I}, {"is_collect", T},
              {"hostIsManager", I}},
             what);
  // The nested owner record gets its own check; were user_model missing, it would read as null
  // here and be reported as not an object.
  ExpectKeys(room["user_model"],
             {{"user_token", T}, {"wek_no", T}, {"avatar", T}, {"nickname", T}, {"gender", T}},
             what + " user_model");
  // The entries are session tokens, which the client reads as text; an empty list passes.
  for (const auto& admin : room["admin_list"]) EXPECT_TRUE(Readable(admin, T)) << what;
}

// Helpers that send a request and hand back the bare result, so that the tests can check the raw
// JSON first and then the record parsed from the same value.
class ClientRecordsE2e : public ServiceSuite {
 protected:
  // The tab store is one instance shared by the whole process, so tabs set by one test would
  // otherwise still be there for the next.
  void TearDown() override { RoomTabStore::GetInstance()->SetRoomTabs({}); }

  // The "result" of an accepted reply.
  static Json::Value Result(const HttpResult& reply) {
    // A reply without a code compares as "". The failure is not fatal: a refused reply is reported
    // with its body, and the caller goes on with whatever "result" holds, null if it is absent.
    EXPECT_EQ(reply.json.get("code", "").asString(), "8000") << reply.body;
    return reply.json["result"];
  }

  Json::Value Call(std::string_view host, std::string_view path, const Json::Value& params) {
    return Result(client_->Post(std::string(host), std::string(path), params));
  }

  Json::Value Login(const std::string& mobile) { return Result(PasswordLoginRaw(mobile)); }

  // The key can be changed because not all endpoints call the acting user's token the same; the
  // profile request uses "fromToken".
  static Json::Value Token(const std::string& token, const char* key = "token") {
    Json::Value params(Json::objectValue);
    params[key] = token;
    return params;
  }
};

// Follows one account through login, profile and balance. The tokens parsed from the login reply
// are used for the later requests, so an error in reading them shows up there as well.
TEST_F(ClientRecordsE2e, LoginProfileAndBalanceFillTheAccount) {
  const Json::Value login = Login(ServiceFixture::kDemoMobile);
  ExpectKeys(login,
             {{"uid", I}, {"userId", T}, {"mobile", T}, {"nationCode", T}, {"accessToken", T},
              {"userInfoAbsence", F}, {"passwordAbsence", F}, {"token", T}},
             "login result");
  // Parsed from the same JSON that was just checked, so a wrong field here points at the record's
  // parsing or at the value, not at a missing key.
  AccountInfo account(login);
  EXPECT_GT(account.uid, 0);
  EXPECT_EQ(account.mobile, ServiceFixture::kDemoMobile);
  EXPECT_EQ(account.nationCode, "86");
  EXPECT_FALSE(account.token.empty());
  EXPECT_FALSE(account.accessToken.empty());
  EXPECT_FALSE(account.userInfoAbsence);

  // The same token as asker and as target asks for the user's own profile.
  Json::Value profile_params = Token(account.token, "fromToken");
  profile_params["toToken"] = account.token;
  const Json::Value profile = Call(p::kContentHost, p::kPathUserProfile, profile_params);
  ExpectKeys(profile,
             {{"wekNo", T}, {"sign", T}, {"avatar", T}, {"nickname", T}, {"gender", T},
              {"birthday", T}, {"isAuth", I}, {"diamondVipLevel", T}, {"isGod", I}, {"godId", T},
              {"isFollowed", I}, {"godCatList", L}},
             "profile");
  for (const auto& category : profile["godCatList"]) ExpectKeys(category, {{"catLogo", T}}, "godCatList");
  // Adds the profile to the account already filled from the login, as the two replies carry
  // different fields.
  account.ReadProfile(profile);
  EXPECT_EQ(account.nickname, "小鹿主持");
  EXPECT_EQ(account.isGod, 1);
  EXPECT_EQ(account.godCatList.size(), 2u);
  // rfind from position 0 equals 0 only when the text starts with the prefix, so the avatar must
  // be a full https address on the image host and not a relative path.
  EXPECT_EQ(account.avatar.rfind("https://" + std::string(p::kImageHost), 0), 0u);

  const Json::Value balance = Call(p::kTradeHost, p::kPathAccount, Token(account.token));
  ExpectKeys(balance, {{"diamond_amount", T}}, "account");
  // Read as text, the balance is "5000" whether the service sends a number or a string.
  EXPECT_EQ(JsonString(balance, "diamond_amount"), "5000");
}

// Covers an account whose profile is incomplete and the two text-message replies, of which the
// second has a result that is not an object.
TEST_F(ClientRecordsE2e, IncompleteProfileAndSmsRepliesReadAsTheLoginFlowExpects) {
  EXPECT_TRUE(AccountInfo(Login("13800000004")).userInfoAbsence);

  Json::Value send(Json::objectValue);
  send["mobile"] = "13800000003";
  send["sendMode"] = "1";
  send["bizType"] = "3";
  const Json::Value sent = Call(p::kPassportHost, p::kPathSendSmsCode, send);
  ExpectKeys(sent, {{"exist", F}}, "sms send");
  // This mobile belongs to an account that other tests here log in with, so the service must say
  // that it exists.
  EXPECT_TRUE(JsonBool(sent, "exist"));

  Json::Value check(Json::objectValue);
  check["mobile"] = "13800000003";
  check["verifyCode"] = std::string(p::kDemoSmsCode);
  check["bizType"] = "3";
  const Json::Value auth_token = Call(p::kPassportHost, p::kPathCheckSmsCode, check);
  // The result is a bare JSON string, so there are no keys to check. The assertion is fatal
  // because the next line relies on the type.
  ASSERT_TRUE(auth_token.isString()) << "the result read as text is the authentication token";
  EXPECT_FALSE(JsonValueText(auth_token).empty());
}

// Walks the path of the lobby: fetch the tabs, store them, look each one up by name, and list
// rooms with the type and template found.
TEST_F(ClientRecordsE2e, EveryTabLooksUpToAListOfItsRooms) {
  const std::string token = AccountInfo(Login(ServiceFixture::kDemoMobile)).token;
  const Json::Value tab_reply = Call(p::kContentHost, p::kPathRoomTabs, Token(token));
  ASSERT_TRUE(tab_reply.isArray());
  for (const auto& tab : tab_reply)
    ExpectKeys(tab, {{"id", T}, {"templateId", T}, {"templateName", T}, {"orderNo", T}}, "tab");
  const std::vector<RoomTab> tabs = ParseRoomTabList(tab_reply);
  ASSERT_EQ(tabs.size(), 6u);
  // Stored before the loop, because the lookup there is given just a tab's name and has to find
  // the rest among the stored tabs.
  RoomTabStore::GetInstance()->SetRoomTabs(tabs);

  std::set<int> templates_listed;
  for (const RoomTab& tab : tabs) {
    SCOPED_TRACE(tab.templateName);
    // Declared inside the loop so that a tab whose lookup leaves one of them unset cannot inherit
    // the previous tab's value.
    std::string type;
    std::string templet;
    LookupRoomTab(nbase::UTF8ToWide(tab.templateName), type, templet);
    Json::Value params = Token(token);
    params["type"] = type;
    params["templet"] = templet;
    params["pageNo"] = 0;
    // Large enough to take a tab's rooms in one page, so no paging is needed.
    params["pageSize"] = 200;
    const Json::Value reply = Call(p::kContentHost, p::kPathRoomList, params);
    ExpectKeys(reply, {{"tip", T}, {"list", L}}, "room list");
    for (const auto& room : reply["list"]) ExpectRoomKeys(room, "listed room");

    const RuzeRazoList list(reply);
    ASSERT_FALSE(list.list.empty());
    // The loop below uses one index for both the parsed and the raw list, so a room dropped in
    // parsing must stop the test here.
    ASSERT_EQ(list.list.size(), reply["list"].size());
    for (Json::ArrayIndex i = 0; i < reply["list"].size(); ++i) {
      const RoomInfo& room = list.list[i];
      // The chat-room id lies above 32 bits; room commands send it back as it came.
      EXPECT_GT(room.chat_room_id, 4294967295LL) << room.room_id;
      EXPECT_EQ(room.GetRoomIdString(), JsonString(reply["list"][i], "chat_room_id"));
      EXPECT_FALSE(room.ownerToken.empty());
      // A tab with an empty templet does not filter by template, so its rooms may have any; the
      // others must list rooms of their own template alone.
      if (!templet.empty()) {
        EXPECT_EQ(std::to_string(room.templet), templet);
        templates_listed.insert(room.templet);
      }
    }
  }
  // Taken over all tabs, each of the four templates must have appeared, which also catches lookups
  // that give an empty templet throughout.
  EXPECT_EQ(templates_listed, (std::set<int>{1, 2, 3, 4}));
}

// Two accounts are needed because the same record is judged from two sides: a member entering
// someone else's room, and the owner entering his own.
TEST_F(ClientRecordsE2e, EnterStatusAndSearchReadIntoTheLobbysRecords) {
  const AccountInfo owner(Login(ServiceFixture::kDemoMobile));
  const AccountInfo member(Login("13800000003"));

  Json::Value enter = Token(member.token);
  enter["room_id"] = "100003";
  const Json::Value entered = Call(p::kContentHost, p::kPathEnterRoom, enter);
  ExpectRoomKeys(entered, "entered room");
  const RoomInfo room(entered);
  EXPECT_EQ(room.room_id, "100003");
  EXPECT_EQ(room.templet, 3);
  EXPECT_EQ(room.GetRoomIdString(), "5000000003");
  // A member of a room with a password and superManager "0" is asked for it.
  EXPECT_EQ(room.password, "8888");
  EXPECT_EQ(room.superManager, "0");
  EXPECT_NE(room.ownerToken, member.token);
  EXPECT_TRUE(room.mixed == "1" || room.mixed == "2") << room.mixed;

  // Builds the parameters anew for the owner, so nothing of the member's request is carried over.
  enter = Token(owner.token);
  enter["room_id"] = "100001";
  const RoomInfo own(Call(p::kContentHost, p::kPathEnterRoom, enter));
  EXPECT_EQ(own.ownerToken, owner.token);
  // The demo room has exactly one admin, and the list holds his session token, not a user id.
  EXPECT_EQ(own.admin_list, std::vector<std::string>{member.token});

  const Json::Value status = Call(p::kContentHost, p::kPathOwnRoomStatus, Token(owner.token));
  // Here the result is a bare number, read without a key.
  EXPECT_TRUE(status.isIntegral());
  EXPECT_EQ(JsonValueInt(status), p::kOwnRoomExists);

  Json::Value search(Json::objectValue);
  search["room_no"] = "8001";
  search["token"] = member.token;
  // The legacy call is sent raw, so the access token has to be put among the parameters by hand.
  // Its reply still has the usual code and result and goes through Result.
  search["access_token"] = SignedClient::AccessTokenOf(member.token);
  const HttpResult reply = client_->PostRaw(
      std::string(p::kLegacyHost), std::string(p::kLegacyPath),
      SignedClient::LegacyBody(std::string(p::kMethodSearchRoom), search,
                               std::string(p::kLegacySigningSecret)),
      {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}});
  const Json::Value found = Result(reply);
  ASSERT_TRUE(found.isArray());
  for (const auto& hit : found) {
    ExpectKeys(hit,
               {{"room_id", T}, {"token", T}, {"room_title", T}, {"room_tag", T}, {"room_no", T},
                {"avatar", T}, {"host_nickname", T}, {"online_user_count", T}, {"tag_color", T},
                {"password", T}},
               "search hit");
  }
  const std::vector<RoomSummary> summaries = ParseRoomSummaryList(found);
  // The search is by room number: 8001 must find just the room whose room_id is 100001. Fatal,
  // since the lines below index the first hit.
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].room_id, "100001");
  EXPECT_EQ(summaries[0].room_tag, "派单") << "a search hit tagged so enters as a dispatch room";
  EXPECT_EQ(summaries[0].token, owner.token);
}

TEST_F(ClientRecordsE2e, GiftAndEmojiCataloguesReadIntoTheirRecords) {
  const std::string token = AccountInfo(Login(ServiceFixture::kDemoMobile)).token;
  // Both catalogues fill the same record and must send the same keys; the flag picks the path and
  // the price expected below.
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free ? "free gifts" : "gifts");
    const Json::Value gifts =
        Call(p::kTradeHost, free ? p::kPathFreeRoomGifts : p::kPathRoomGifts, Token(token));
    ASSERT_TRUE(gifts.isArray());
    ASSERT_FALSE(gifts.empty());
    for (const auto& item : gifts) {
      ExpectKeys(item,
                 {{"createTime", T}, {"doublehitTime", T}, {"doublethreTime", T}, {"gifImg", T},
                  {"giftImg", T}, {"giftPrice", T}, {"giftSort", T}, {"giftTitle", T}, {"id", T},
                  {"isDoublehit", T}, {"status", T}, {"type", T}, {"animationType", T},
                  {"animationUrl", T}, {"isFullscreen", T}, {"isAvailable", T}},
                 "gift");
      const GiftInfo gift(item);
      // The parsed price must equal the text that was sent, so nothing is lost or reformatted on
      // the way into the record.
      EXPECT_EQ(gift.giftPrice, JsonString(item, "giftPrice")) << "prices are whole diamonds";
      // Holds in both directions: a gift from the free catalogue costs exactly "0", and one from
      // the paid catalogue never does.
      EXPECT_EQ(gift.giftPrice == "0", free) << gift.id;
      EXPECT_FALSE(gift.giftImg.empty());
    }
  }

  // Asked with a null value for the parameters: the emoji catalogue needs no user token.
  const Json::Value emojis = Call(p::kContentHost, p::kPathRoomEmojis, Json::Value());
  ASSERT_TRUE(emojis.isArray());
  ASSERT_FALSE(emojis.empty());
  for (const auto& item : emojis) {
    ExpectKeys(item,
               {{"id", T}, {"name", T}, {"need_unlock", T}, {"gif_url", T}, {"jpg_url", T},
                {"emotion_type", T}, {"emojiPrice", T}, {"timeSpan", T}},
               "emoji");
    const RoomEmoji emoji(item);
    // Non-empty checks on the parsed record catch a key that is sent but blank, which the key
    // table above would accept as text.
    EXPECT_FALSE(emoji.gif_url.empty());
    EXPECT_FALSE(emoji.need_unlock.empty());
  }
}

}  // namespace
}  // namespace talvo_test
