// Every endpoint that acts for a user finds him by the request's access token: another user's
// session token beside one's own access token, no access token and a logged-out one are all
// refused, and neither database changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Every row of every table, as text; "" when the file cannot be read.
std::string DumpDatabase(const std::filesystem::path& file) {
  // SQLite usually hands out a handle even when opening fails, so the error branch below closes it
  // too; closing a null one does nothing.
  sqlite3* db = nullptr;
  std::string dump;
  // Opened read-only, a missing file is an error and is not created, so a wrong path gives ""
  // instead of the dump of a fresh empty database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return dump;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* list = nullptr;
  // Sorting by name fixes the order of the sections, because two dumps are compared as whole
  // strings.
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &list, nullptr);
  // Each name is copied into the vector because SQLite's text pointer lasts only until the next
  // step or finalize of the statement.
  while (sqlite3_step(list) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  }
  sqlite3_finalize(list);
  for (const std::string& table : tables) {
    dump += "[" + table + "]\n";
    sqlite3_stmt* rows = nullptr;
    // The table name is quoted so that one which is also an SQL keyword still parses. It comes
    // from the schema itself, and a name cannot be bound as a statement parameter.
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(rows); ++i) {
        // For an SQL NULL the pointer is null, and appending that to a std::string is undefined,
        // hence the word written in its place. A row holding 7 and NULL becomes "7|NULL|".
        const unsigned char* text = sqlite3_column_text(rows, i);
        dump += text ? reinterpret_cast<const char*>(text) : "NULL";
        dump += '|';
      }
      dump += '\n';
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return dump;
}

// One request of the table in the test below. The rows are filled by position, so the order of the
// members matters: a row with three values keeps "token" as its own_key, and a fourth value
// replaces it.
struct ActingEndpoint {
  std::string host;
  std::string path;
  Json::Value params;  // the victim's session token goes under own_key
  // Empty for an endpoint that names no own token: the access token alone says who asks, so
  // one's own access token acts for oneself (refused there as not the room's owner).
  std::string own_key = "token";
};

// The code of either envelope.
std::string ReplyCode(const HttpResult& r) {
  // The presence of "mcode" decides which envelope it is. With neither key the missing value reads
  // as empty text, so the caller's comparison reports the mismatch and nothing is thrown.
  return r.json.isMember("mcode") ? r.json["mcode"].asString() : r.json["code"].asString();
}

// Starts from an object value, so Object({}) is an empty object and not JSON null. A key given
// twice keeps its last value.
Json::Value Object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  Json::Value value(Json::objectValue);
  for (const auto& [key, member] : members) value[key] = member;
  return value;
}

// Adds nothing to the fixture; it gives the test its suite name and takes service_, client_ and
// LoginPeer from ServiceSuite.
class CallerE2e : public ServiceSuite {};

// The order of the steps matters. Both logins and the logout come first, then the databases are
// dumped, then the refused requests run, then the dumps are compared; the logins that end the test
// come after the comparison, since they may write.
TEST_F(CallerE2e, NoAccountIsActedForWithoutItsOwnAccessToken) {
  const std::string content(p::kContentHost), trade(p::kTradeHost), room(p::kRoomHost);
  // The owner of room 100001 (5000 diamonds) is the victim; his room's admin the attacker.
  const std::string victim_mobile = "13800000001";
  const std::string attacker_mobile = "13800000003";

  // The victim logs in and out again: his access token of that login has ended.
  Peer victim = LoginPeer(*service_, *client_, victim_mobile);
  // Copied before the logout, because the access token is looked up by session token and both are
  // needed after the connection has logged out.
  const std::string victim_token = victim.token;
  const std::string logged_out = SignedClient::AccessTokenOf(victim_token);
  // An empty text here would turn the logged-out attempt into a different case without anyone
  // noticing.
  ASSERT_FALSE(logged_out.empty());
  Json::Value logout(Json::objectValue);
  logout[im::kKeyLogoutType] = 0;
  // The logout has to be accepted: otherwise the access token would still be valid and the third
  // attempt would rightly act for its user.
  ASSERT_EQ(Code(victim.Request(im::kTypeLogout, logout)), 200);

  const std::string attacker_token = client_->SessionToken(attacker_mobile);
  // A copy of the access token of this login. It keeps its value when the same mobile logs in
  // again further down, which is what lets the test present the outdated token there.
  const std::string own_access = SignedClient::AccessTokenOf(attacker_token);
  ASSERT_FALSE(attacker_token.empty());
  ASSERT_FALSE(own_access.empty());

  // Each row is otherwise a plausible request for its endpoint, with the parameter spelling that
  // endpoint takes (room_id, roomId, ruzeRazoId), so that the caller's identity is what it is
  // refused for. Where a second user is named, his token is in the row and the acting user's key
  // is the fourth value: "fromUser" beside "toUser", for example. Add a new endpoint that acts for
  // a user here.
  const std::vector<ActingEndpoint> endpoints = {
      {content, std::string(p::kPathUserProfile), Object({{"toToken", victim_token}}), "fromToken"},
      {content, std::string(p::kPathUserBaseInfo), Object({{"user_token", victim_token}})},
      {trade, std::string(p::kPathAccount), Object({})},
      {trade, std::string(p::kPathRoomGifts), Object({})},
      {trade, std::string(p::kPathFreeRoomGifts), Object({})},
      {content, std::string(p::kPathEmojiAllowance), Object({})},
      {content, std::string(p::kPathBuyEmoji), Object({{"emojiId", "6"}})},
      {content, std::string(p::kPathUseEmoji), Object({{"emojiId", "6"}, {"roomId", "100001"}, {"isHost", "0"}})},
      {content, std::string(p::kPathRicherRank), Object({{"room_id", "100001"}, {"pageno", 0}, {"pagesize", 20}})},
      {content, std::string(p::kPathCharmRank), Object({{"room_id", "100001"}, {"pageno", 0}, {"pagesize", 20}})},
      {content, std::string(p::kPathRoomTabs), Object({})},
      {content, std::string(p::kPathRoomList), Object({{"type", "hot"}, {"pageNo", 0}, {"pageSize", 20}})},
      {content, std::string(p::kPathEnterRoom), Object({{"room_id", "100003"}})},
      {content, std::string(p::kPathOwnRoomStatus), Object({})},
      {content, std::string(p::kPathCreateRoom), Object({{"room_title", "taken"}, {"templet", "3"}})},
      {content, std::string(p::kPathLeaveRoom), Object({{"room_id", "100001"}})},
      {content, std::string(p::kPathCloseOwnRoom), Object({{"room_id", "100001"}})},
      {content, std::string(p::kPathCollectRoom), Object({{"room_id", "100005"}})},
      {content, std::string(p::kPathUnCollectRoom), Object({{"room_id", "100001"}})},
      {content, std::string(p::kPathAdminList), Object({{"room_id", "100001"}})},
      {content, std::string(p::kPathHostList), Object({{"roomId", "100001"}})},
      {content, std::string(p::kPathChangeHost), Object({{"room_id", "100001"}, {"host_token", attacker_token}})},
      {content, std::string(p::kPathRoomNotice), Object({{"ruzeRazoId", "100001"}})},
      {content, std::string(p::kPathKickOut), Object({{"roomId", "100001"}, {"userToken", attacker_token}})},
      {content, std::string(p::kPathFollow), Object({{"toUser", attacker_token}}), "fromUser"},
      {content, std::string(p::kPathUnFollow), Object({{"toUser", attacker_token}}), "fromUser"},
      {content, std::string(p::kPathFollowList), Object({})},
      {content, std::string(p::kPathFansList), Object({{"pageNo", "0"}, {"pageSize", "10"}})},
      {content, std::string(p::kPathSearchUsers), Object({{"keys", "a"}, {"pageno", "0"}, {"pagesize", "100"}})},
      {content, std::string(p::kPathRewardCharm), Object({{"room_id", "100001"}, {"gift_id", "1"}, {"amount", "1"}, {"to_token", attacker_token}})},
      {content, std::string(p::kPathRewardMoney), Object({{"room_id", "100001"}, {"gift_id", "1"}, {"amount", "1"}, {"to_token", attacker_token}})},
      {content, std::string(p::kPathRewardFree), Object({{"room_id", "100001"}, {"giftId", "1"}, {"to_user_token", attacker_token}})},
      {content, std::string(p::kPathSetAdmin), Object({{"room_id", "100001"}, {"type", "2"}, {"user_token", attacker_token}})},
      {content, std::string(p::kPathRoomPassword), Object({{"roomId", "100001"}, {"password", "6666"}})},
      {content, std::string(p::kPathUpdateNotice), Object({{"roomId", "100001"}, {"roomTitle", "taken"}, {"content", "c"}, {"welcomeMessage", "w"}})},
      {content, std::string(p::kPathTemplateList), Object({})},
      {room, std::string(p::kPathOpenRoom), Object({{"roomId", "100001"}, {"roomName", "taken"}, {"template", "1"}, {"tag", "x"}})},
      {room, std::string(p::kPathCloseRoom) + "100001", Object({})},
      {room, std::string(p::kPathSpeakCommand), Object({{"roomId", "100001"}, {"cmd", "10"}, {"relationIndex", "1"}})},
      {content, std::string(p::kPathBlackList), Object({{"room_id", "100001"}})},
      {content, std::string(p::kPathInBlack), Object({{"room_id", "100001"}, {"user_token", attacker_token}}), "operateUserToken"},
      {content, std::string(p::kPathOutBlack), Object({{"room_id", "100002"}, {"user_token", attacker_token}}), "operateUserToken"},
      {content, std::string(p::kPathAddHost), Object({{"roomId", "100001"}, {"presideToken", attacker_token}}), ""},
      {content, std::string(p::kPathRemoveHost), Object({{"roomId", "100001"}, {"presideToken", victim_token}}), ""},
  };

  const std::filesystem::path service_db = service_->data_dir() / "service.db";
  const std::filesystem::path im_db = service_->data_dir() / "im.db";
  // Taken after the logins and the logout, so whatever those wrote is already part of the state
  // compared against.
  const std::string service_before = DumpDatabase(service_db);
  const std::string im_before = DumpDatabase(im_db);
  // An unreadable file dumps as "" before and after and would compare equal. Finding a known token
  // proves that this dump has real content.
  ASSERT_NE(service_before.find(victim_token), std::string::npos) << "the dump must show accounts";

  struct Attempt {
    const char* what;
    std::string access_token;
  };
  // All three are sent to each endpoint, so the 44 rows make 132 requests. The text in front goes
  // into the failure messages.
  const Attempt attempts[] = {{"another's token, one's own access token", own_access},
                              {"no access token", SignedClient::kNoAccessToken},
                              {"a logged-out access token", logged_out}};
  for (const ActingEndpoint& endpoint : endpoints) {
    Json::Value params = endpoint.params;
    // Names the victim as the acting user. Rows with an empty own_key skip this, since an empty
    // key would add a meaningless parameter.
    if (!endpoint.own_key.empty()) params[endpoint.own_key] = victim_token;
    for (const Attempt& attempt : attempts) {
      const HttpResult r = client_->Post(endpoint.host, endpoint.path, params, attempt.access_token);
      // A refusal is an ordinary HTTP 200 whose body carries the code. These checks are EXPECT, so
      // one wrong endpoint does not hide the results of those after it.
      EXPECT_EQ(r.status, 200) << endpoint.path << ": " << attempt.what;
      // For the two host endpoints a valid access token identifies its own user, who is the room's
      // admin but not its owner, so a different refusal is expected. Their other two attempts go
      // on to the token checks below.
      if (endpoint.own_key.empty() && attempt.access_token == own_access) {
        EXPECT_EQ(r.json["msg"].asString(), std::string(p::kMsgNotOwner)) << endpoint.path;
        continue;
      }
      EXPECT_EQ(ReplyCode(r), std::string(p::kCodeTokenInvalid))
          << endpoint.path << ": " << attempt.what << ": " << r.body;
      EXPECT_EQ(r.json["msg"].asString(), std::string(p::kMsgTokenInvalid)) << endpoint.path;
    }
  }

  // The legacy API carries the access token among its parameters.
  const std::vector<std::pair<std::string_view, Json::Value>> legacy_methods = {
      {p::kMethodSearchRoom, Object({{"room_no", "8001"}})},
      {p::kMethodEmojiGameResult, Object({{"emoji_id", "1"}, {"room_id", "100001"}, {"is_host", "0"}})}};
  for (const auto& [method, params] : legacy_methods) {
    for (const Attempt& attempt : attempts) {
      Json::Value search = params;
      search["token"] = victim_token;
      // For the attempt without an access token the key is left out altogether, not sent empty.
      if (attempt.access_token != SignedClient::kNoAccessToken) {
        search["access_token"] = attempt.access_token;
      }
      // The body is built and signed here and sent raw, so the access token is what the loop put
      // among the parameters.
      const HttpResult r = client_->PostRaw(
          std::string(p::kLegacyHost), std::string(p::kLegacyPath),
          SignedClient::LegacyBody(std::string(method), search, std::string(p::kLegacySigningSecret)),
          {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}});
      EXPECT_EQ(ReplyCode(r), std::string(p::kCodeTokenInvalid)) << method << ": " << attempt.what;
    }
  }

  // Has to stay ahead of the logins below, whose own writes would show up as differences.
  EXPECT_EQ(DumpDatabase(service_db), service_before);
  EXPECT_EQ(DumpDatabase(im_db), im_before);

  // With his own token the attacker is served: the refusals above are about whose token.
  const HttpResult own = client_->Post(trade, std::string(p::kPathAccount),
                                       Object({{"token", attacker_token}}), own_access);
  EXPECT_EQ(ReplyCode(own), std::string(p::kCodeOk)) << own.body;
  // A new login (on another device: the earlier one is kicked out) ends the earlier token.
  client_->SessionToken(attacker_mobile);
  // The session token is still the key after the second login, but the access token found under it
  // must be a new one; if it were not, the request below would prove nothing.
  ASSERT_NE(SignedClient::AccessTokenOf(attacker_token), own_access);
  const HttpResult earlier = client_->Post(trade, std::string(p::kPathAccount),
                                           Object({{"token", attacker_token}}), own_access);
  EXPECT_EQ(ReplyCode(earlier), std::string(p::kCodeTokenInvalid)) << earlier.body;
  // And the victim is again once he logs in anew.
  const std::string again = client_->SessionToken(victim_mobile);
  // Logging in again yields the same session token, which is why that token alone cannot show that
  // a login is still current.
  ASSERT_EQ(again, victim_token);
  const HttpResult back = client_->Post(trade, std::string(p::kPathAccount),
                                        Object({{"token", victim_token}}));
  EXPECT_EQ(ReplyCode(back), std::string(p::kCodeOk)) << back.body;
  // The balance is still the starting 5000, so none of the refused purchases and rewards was
  // charged.
  EXPECT_EQ(back.json["result"]["diamond_amount"].asInt64(), 5000);
}

}  // namespace
}  // namespace talvo_test
