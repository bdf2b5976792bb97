// A room's members on a real talvo-service: who may kick whom, the chat mute in member records,
// the owner and admins listed while away, the blacklist (its rights, the member it sends out
// with his seat, his later entry tokens), its reasons, the host list and its applications, at
// most four admins made by the creator alone, gift runs in 303, the operator's members on no
// link and his member queries refused as too often.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Rooms of the demo data (service/seed.cpp); each test its own, so no state carries over.
struct DemoRoom {
  // The string is what the HTTP requests and the ctl commands take as the room; the number below
  // is what a Peer uses on its chat link. The two must name the same room, or a test would set up
  // one room and watch another.
  const char* room_id;
  std::int64_t chat_room_id;
};
// The trailing notes give the last two digits of the demo mobiles: owner ..01 is 13800000001. The
// tests lean on these roles, so a change in the demo data has to be followed here.
constexpr DemoRoom kDispatch{"100001", 5000000001};   // owner ..01, admin ..03
constexpr DemoRoom kPlain{"100003", 5000000003};      // owner ..07
constexpr DemoRoom kRadio{"100004", 5000000004};      // owner ..08, admin ..01
constexpr DemoRoom kDispatch2{"100005", 5000000005};  // owner ..09
constexpr DemoRoom kMusic{"100007", 5000000007};      // owner ..11
constexpr DemoRoom kRadio2{"100008", 5000000008};     // owner ..12
constexpr DemoRoom kNewcomers{"100010", 5000000010};  // owner ..14

// The result of the parse is dropped. An empty text leaves a null value, whose fields read as ""
// or 0, so the wait predicates below can call this on frames that carry no such text and simply
// not match.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

class RoomMembersTest : public ServiceSuite {
 protected:
  // An account known by its HTTP login alone. It has no chat link and stands in no room, which is
  // how the tests get the token of an owner or admin who is to count as away.
  struct Account {
    std::string mobile;
    std::string token;         // the session token
    // A later login of the same account replaces it, and requests with the older one are answered
    // 4002. The session token above stays usable across logins, as the blacklist test shows by
    // pairing it with both an old and a new access token.
    std::string access_token;  // of the latest passport login
  };

  // The login reply is not checked here. A failed login gives empty tokens and shows up only
  // later, as a refusal of whatever request uses them.
  Account Passport(const std::string& mobile) {
    const HttpResult login = PasswordLoginRaw(mobile);
    return {mobile, login.json["result"]["token"].asString(),
            login.json["result"]["accessToken"].asString()};
  }
  // EXPECT rather than ASSERT, because a method that returns a value cannot use gtest's fatal
  // checks. A refused entry is therefore recorded as a failure, but the Peer still comes back and
  // the test runs on.
  Peer Enter(const std::string& mobile, const DemoRoom& demo) {
    Peer peer = LoginPeer(*service_, *client_, mobile);
    EXPECT_EQ(Code(peer.Enter(demo.chat_room_id, "nick-" + mobile)), 200) << mobile;
    return peer;
  }
  // Only the JSON body is handed back, so a refusal is read from its "code" and "msg". Accepted
  // requests on this host answer "8000".
  Json::Value Content(const std::string_view path, const Json::Value& params,
                      const std::string& access_token = "") {
    return client_->Post(std::string(p::kContentHost), std::string(path), params, access_token).json;
  }
  // A speak command answers in "mcode", with "200" for success, unlike the "code" and "8000" of
  // Content. The extra pairs are written last, so a pair named token, roomId or cmd would replace
  // the value set here.
  Json::Value Command(const std::string& token, const DemoRoom& demo, const std::string& cmd,
                      const std::vector<std::pair<std::string, std::string>>& extra) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["roomId"] = demo.room_id;
    params["cmd"] = cmd;
    for (const auto& [key, value] : extra) params[key] = value;
    return client_->Post(std::string(p::kRoomHost), std::string(p::kPathSpeakCommand), params).json;
  }
  // The ASSERT leaves only this method, not the calling test. After a failed setup the test still
  // goes on and may report further failures that follow from this one.
  void SetAdmin(const std::string& owner_token, const DemoRoom& demo, const std::string& token) {
    Json::Value params(Json::objectValue);
    params["token"] = owner_token;
    params["room_id"] = demo.room_id;
    params["user_token"] = token;
    params["type"] = "1";
    const Json::Value reply = Content(p::kPathSetAdmin, params);
    ASSERT_EQ(reply["code"].asString(), "8000") << reply;
  }
  // Asks for one page of at most 100 records of one kind. Offset 0 starts at the front; otherwise
  // it is the enter time of the last record already read, and that record is not repeated.
  Json::Value Members(Peer& by, const DemoRoom& demo, int kind, std::int64_t offset = 0) {
    Json::Value data(Json::objectValue);
    data[room::kKeyMemberKind] = kind;
    data[room::kKeyOffset] = Json::Int64(offset);
    data[room::kKeyLimit] = 100;
    const Json::Value answer = by.Simple(room::kTypeMembers, demo.chat_room_id, data);
    EXPECT_EQ(Code(answer), 200) << answer;
    return answer[im::kKeyData][room::kKeyMembers];
  }
  // Asks for a single token and takes the first record. When the room returns no record for him,
  // indexing the const answer yields a null value instead of an error, so callers test isNull() to
  // learn whether he is in the room.
  Json::Value ById(Peer& by, const DemoRoom& demo, const std::string& token) {
    Json::Value data(Json::objectValue);
    data[room::kKeyIds].append(token);
    const Json::Value answer = by.Simple(room::kTypeMembersByIds, demo.chat_room_id, data);
    EXPECT_EQ(Code(answer), 200) << answer;
    return answer[im::kKeyData][room::kKeyMembers][0];
  }
  // The expected number is the exit code: 0 for a command carried out, 1 for the refusals checked
  // below. The output is returned with its line end, which is why the comparisons read "ok\n".
  std::string Ctl(const std::vector<std::string>& words, int expect = 0) {
    std::string output;
    EXPECT_EQ(service_->Ctl(words, &output), expect) << output;
    return output;
  }
};

TEST_F(RoomMembersTest, AnAdminMayNotKickAnotherAdminButTheOwnerMay) {
  // 100004: owner 13800000008, admins 13800000001 and (made here) 13800000006.
  const Account owner = Passport("13800000008");
  const Account admin2 = Passport("13800000006");
  SetAdmin(owner.token, kRadio, admin2.token);
  Peer o = Enter("13800000008", kRadio);
  Peer a1 = Enter("13800000001", kRadio);
  Peer a2 = Enter("13800000006", kRadio);
  Peer plain = Enter("13800000013", kRadio);
  // Kicks on the chat link and returns only the code, so that one table can hold both refusals and
  // successes.
  auto kick = [&](Peer& by, const Peer& target) {
    Json::Value data(Json::objectValue);
    data[room::kKeyAccount] = target.token;
    data[room::kKeyNotifyExt] = "";
    return Code(by.Simple(room::kTypeKick, kRadio.chat_room_id, data));
  };
  // The order of the rows matters. The two refusals come first, while both admins are still in the
  // room; the last two rows remove their targets, who could not act or be kicked in a later row.
  struct Case {
    const char* what;
    Peer* by;
    Peer* target;
    int code;
  } cases[] = {
      {"admin on admin", &a1, &a2, 403},
      {"the other admin back", &a2, &a1, 403},
      {"admin on a plain member", &a1, &plain, 200},
      {"owner on an admin", &o, &a2, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(kick(*c.by, *c.target), c.code) << c.what;
  // The code in the table is only what the kicker was told. This reads the target's own link, to
  // see that he was really put out and that the reason given is a kick.
  EXPECT_EQ(a2.WaitForExited(kRadio.chat_room_id)[im::kKeyData][room::kKeyReason].asInt(),
            room::kExitKicked);
}

TEST_F(RoomMembersTest, TheServiceKickOutKeepsTheChatRoomsRuleOnAdmins) {
  // 100005: owner 13800000009, admins (made here) 13800000003 and 13800000006.
  const Account owner = Passport("13800000009");
  SetAdmin(owner.token, kDispatch2, Passport("13800000003").token);
  SetAdmin(owner.token, kDispatch2, Passport("13800000006").token);
  Peer o = Enter("13800000009", kDispatch2);
  Peer a1 = Enter("13800000003", kDispatch2);
  Peer a2 = Enter("13800000006", kDispatch2);
  Peer plain = Enter("13800000013", kDispatch2);
  // The same kind of kick as in the test before, but asked over HTTP with both session tokens. The
  // caller gets the whole reply, since refusals here differ by their text and not by their code.
  auto kick = [&](const Peer& by, const Peer& target) {
    Json::Value params(Json::objectValue);
    params["roomId"] = kDispatch2.room_id;
    params["token"] = by.token;
    params["userToken"] = target.token;
    params["seatIndex"] = "-1";
    params["templet"] = "1";
    return Content(p::kPathKickOut, params);
  };
  // Both refusals of admins and of the owner share code 8001, so the text tells which rule
  // applied. As above, the rows that remove somebody stand last.
  struct Case {
    const char* what;
    Peer* by;
    Peer* target;
    std::string code;
    std::string msg;
  } cases[] = {
      {"admin on admin", &a1, &a2, "8001", std::string(p::kMsgKickAdmin)},
      {"the other admin back", &a2, &a1, "8001", std::string(p::kMsgKickAdmin)},
      {"admin on the owner", &a1, &o, "8001", std::string(p::kMsgKickOwner)},
      {"admin on a plain member", &a1, &plain, "8000", ""},
      {"owner on an admin", &o, &a2, "8000", ""},
  };
  for (const Case& c : cases) {
    const Json::Value reply = kick(*c.by, *c.target);
    EXPECT_EQ(reply["code"].asString(), c.code) << c.what << ": " << reply;
    // The accepted rows leave the text empty, which means "not checked" here and not "must be
    // empty".
    if (!c.msg.empty()) EXPECT_EQ(reply["msg"].asString(), c.msg) << c.what;
  }
  EXPECT_EQ(plain.WaitForExited(kDispatch2.chat_room_id)[im::kKeyData][room::kKeyReason].asInt(),
            room::kExitKicked);
  EXPECT_EQ(a2.WaitForExited(kDispatch2.chat_room_id)[im::kKeyData][room::kKeyReason].asInt(),
            room::kExitKicked);
  EXPECT_FALSE(ById(o, kDispatch2, a1.token).isNull()) << "the refused kick left the admin in";
}

TEST_F(RoomMembersTest, TempMuteInMemberRecordsFollowsTheChatMuteCommands) {
  Peer owner = Enter("13800000011", kMusic);
  Peer b = Enter("13800000013", kMusic);
  // Looks for b in the first page of temporary members. If he is missing, a failure is added
  // before false is returned; otherwise the checks that expect false would pass without any record
  // having been seen.
  auto muted_in_page = [&] {
    for (const Json::Value& m : Members(owner, kMusic, room::kKindTemporary)) {
      if (m[room::kMemberAccount].asString() == b.token) return m[room::kMemberTempMute].asBool();
    }
    ADD_FAILURE() << "no record of b";
    return false;
  };
  // The mute is read in two ways, by id and in a page, because both answers carry the field and
  // both have to follow the commands. The sequence is false, then true after "16", then false
  // after "17".
  EXPECT_FALSE(ById(owner, kMusic, b.token)[room::kMemberTempMute].asBool());
  ASSERT_EQ(Command(owner.token, kMusic, "16", {{"relationToken", b.token}})["mcode"].asString(), "200");
  EXPECT_TRUE(ById(owner, kMusic, b.token)[room::kMemberTempMute].asBool()) << "by ids, after 16";
  EXPECT_TRUE(muted_in_page()) << "in a page, after 16";
  ASSERT_EQ(Command(owner.token, kMusic, "17", {{"relationToken", b.token}})["mcode"].asString(), "200");
  EXPECT_FALSE(ById(owner, kMusic, b.token)[room::kMemberTempMute].asBool()) << "by ids, after 17";
  EXPECT_FALSE(muted_in_page()) << "in a page, after 17";
}

TEST_F(RoomMembersTest, FixedMembersListTheOwnerAndAdminsWhileAwayAsOffline) {
  // 100001: owner 13800000001 and admin 13800000003 both away at first.
  const Account owner = Passport("13800000001");
  const Account admin = Passport("13800000003");
  Peer guest = Enter("13800000012", kDispatch);
  Json::Value fixed = Members(guest, kDispatch, room::kKindFixed);
  ASSERT_EQ(fixed.size(), 2u) << fixed;
  // A set, because no order is promised here between two members who are both away. The order is
  // checked further down, once one of them is present.
  std::set<std::pair<std::string, int>> seen;
  for (const Json::Value& m : fixed) {
    EXPECT_EQ(m[room::kMemberOnlineState].asInt(), 0) << m;
    seen.emplace(m[room::kMemberAccount].asString(), m[room::kMemberType].asInt());
  }
  EXPECT_EQ(seen, (std::set<std::pair<std::string, int>>{{owner.token, room::kMemberCreator},
                                                          {admin.token, room::kMemberAdmin}}));
  // The fixed members must not show up among the temporary ones, so of the three people known to
  // the room only the guest remains.
  EXPECT_EQ(Members(guest, kDispatch, room::kKindTemporary).size(), 1u) << "the guest alone";

  Peer present = Enter("13800000003", kDispatch);
  fixed = Members(guest, kDispatch, room::kKindFixed);
  ASSERT_EQ(fixed.size(), 2u) << fixed;
  EXPECT_EQ(fixed[0][room::kMemberAccount].asString(), admin.token) << "the present one first";
  EXPECT_EQ(fixed[0][room::kMemberOnlineState].asInt(), 1);
  EXPECT_EQ(fixed[1][room::kMemberAccount].asString(), owner.token);
  EXPECT_EQ(fixed[1][room::kMemberOnlineState].asInt(), 0);
  // A page from the present one's enter time on holds only the away owner.
  const Json::Value rest =
      Members(guest, kDispatch, room::kKindFixed, fixed[0][room::kMemberEnterTime].asInt64());
  // The offset is the present admin's own enter time and is exclusive. Of the two fixed records
  // his is left out and one remains; an inclusive offset would give him twice when paging.
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0][room::kMemberAccount].asString(), owner.token);
}

TEST_F(RoomMembersTest, TheBlacklistSendsTheMemberOutFreesHisSeatAndKeepsHimOutUntilLifted) {
  // 100008: owner 13800000012; 13800000013 made admin; B 13800000010 seated; C watches.
  Peer o = Enter("13800000012", kRadio2);
  Peer b = Enter("13800000010", kRadio2);
  Peer c = Enter("13800000009", kRadio2);
  // This login supplies the access token that is to be old. It has to come before the second login
  // of the same account below, which makes it invalid.
  const Account owner = Passport("13800000012");
  const Account admin = Passport("13800000013");
  const Account plain = Passport("13800000007");
  SetAdmin(owner.token, kRadio2, admin.token);
  const Account owner_now = Passport("13800000012");  // a later login: a new access token
  // B is put on seat "2" so that the ban has a seat to free. The ban request names the same seat,
  // and the command sent out afterwards must carry it.
  const Json::Value seated =
      Command(o.token, kRadio2, "03", {{"relationIndex", "2"}, {"relationToken", b.token}});
  ASSERT_EQ(seated["mcode"].asString(), "200") << seated;

  // The access token shows who is logged in, and operateUserToken must belong to that same user.
  // An empty operator leaves the parameter out altogether, so the row "no operator token" tests a
  // missing field and not an empty one.
  auto ban = [&](const std::string& access, const std::string& target, const std::string& operate) {
    Json::Value params(Json::objectValue);
    params["room_id"] = kRadio2.room_id;
    params["user_token"] = target;
    params["reason"] = "恶意刷屏";
    params["seatIndex"] = "2";
    params["templet"] = "4";
    if (!operate.empty()) params["operateUserToken"] = operate;
    return Content(p::kPathInBlack, params, access);
  };
  // Each row spoils one condition. The order of the service's checks shows too: the owner naming
  // himself gets US0025 and not the text about blacklisting an owner, so the check for oneself
  // comes first.
  struct Case {
    const char* what;
    std::string access;
    std::string target;
    std::string operate;
    std::string code;
    std::string msg;
  } refused[] = {
      {"no access token", SignedClient::kNoAccessToken, b.token, owner.token, "4002",
       std::string(p::kMsgTokenInvalid)},
      {"an old access token", owner.access_token, b.token, owner.token, "4002",
       std::string(p::kMsgTokenInvalid)},
      {"another's operator token", owner_now.access_token, b.token, admin.token, "4002",
       std::string(p::kMsgTokenInvalid)},
      {"no operator token", owner_now.access_token, b.token, "", "4002", std::string(p::kMsgTokenInvalid)},
      {"a plain member", plain.access_token, b.token, plain.token, "8001",
       std::string(p::kMsgNotOwnerOrAdmin)},
      {"oneself", owner_now.access_token, owner.token, owner.token, "US0025", "US0025"},
      {"the owner", admin.access_token, owner.token, admin.token, "8001", std::string(p::kMsgBlackOwner)},
      {"an admin", owner_now.access_token, admin.token, owner.token, "8001", std::string(p::kMsgBlackAdmin)},
      {"nobody", owner_now.access_token, "nobody", owner.token, "8001", std::string(p::kMsgUserNotFound)},
  };
  for (const Case& r : refused) {
    const Json::Value reply = ban(r.access, r.target, r.operate);
    EXPECT_EQ(reply["code"].asString(), r.code) << r.what << ": " << reply;
    EXPECT_EQ(reply["msg"].asString(), r.msg) << r.what;
  }
  // C asks, as a member who is not part of any of the refused requests. B must still be in, or the
  // exit awaited below could stem from a refused ban.
  EXPECT_FALSE(ById(c, kRadio2, b.token).isNull()) << "no refusal sent anybody out";

  // The ban is done by the admin and not by the owner, which shows that an admin's right is
  // enough.
  const Json::Value banned = ban(admin.access_token, b.token, admin.token);
  ASSERT_EQ(banned["code"].asString(), "8000") << banned;
  // The reason must be the blacklist and not a plain kick, so the member can tell the two apart.
  EXPECT_EQ(b.WaitForExited(kRadio2.chat_room_id)[im::kKeyData][room::kKeyReason].asInt(),
            room::kExitBlacklisted);
  EXPECT_FALSE(c.WaitForNotice(room::kNotifyMemberOut, b.token).isNull());
  // His seat and places are given up: "00" with his token and seat.
  const Json::Value freed = c.link->WaitFor([&](const Json::Value& frame) {
    const Json::Value& n = frame[im::kKeyData][room::kKeyNotification];
    // Other notices are passed over before their ext is parsed. The command itself is JSON text
    // inside the JSON frame, hence the second parse, and the token is compared so that a "00" for
    // somebody else does not match.
    if (n[room::kNotifyId].asInt() != room::kNotifyCommand) return false;
    const Json::Value info = Parse(n[room::kNotifyExt].asString());
    return info["cmd"].asString() == "00" && info["token"].asString() == b.token;
  });
  ASSERT_FALSE(freed.isNull());
  EXPECT_EQ(Parse(freed[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString())["seatIndex"]
                .asString(),
            "2");
  // B still has his link after being sent out and can ask, but he is refused the token he would
  // need to enter again.
  EXPECT_EQ(Code(b.RequestToken(kRadio2.chat_room_id)), room::kCodeBlacklisted);

  Json::Value list_params(Json::objectValue);
  list_params["room_id"] = kRadio2.room_id;
  list_params["token"] = o.token;
  const Json::Value list = Content(p::kPathBlackList, list_params);
  // Exactly one entry: the refused bans above also aimed at the owner, the admin and an unknown
  // user, and none of them may have been listed.
  ASSERT_EQ(list["result"].size(), 1u) << list;
  EXPECT_EQ(list["result"][0]["token"].asString(), b.token);
  EXPECT_EQ(list["result"][0]["reason"].asString(), "恶意刷屏") << "the ban keeps its reason";
  list_params["token"] = c.token;
  EXPECT_EQ(Content(p::kPathBlackList, list_params)["msg"].asString(), p::kMsgNotOwnerOrAdmin);

  // The operator and the access token are passed separately, so that the owner's unchanged session
  // token can be tried with his old access token (4002) and then with his new one (8000).
  auto lift = [&](const Account& by, const std::string& access, const std::string& target) {
    Json::Value params(Json::objectValue);
    params["room_id"] = kRadio2.room_id;
    params["user_token"] = target;
    params["operateUserToken"] = by.token;
    return Content(p::kPathOutBlack, params, access);
  };
  EXPECT_EQ(lift(plain, plain.access_token, b.token)["msg"].asString(), p::kMsgNotOwnerOrAdmin);
  EXPECT_EQ(lift(owner, owner.access_token, b.token)["code"].asString(), "4002") << "an old login";
  EXPECT_EQ(lift(owner, owner_now.access_token, b.token)["code"].asString(), "8000");
  // Lifting is not silently repeatable. The second call for the same user gets US0026, the same
  // code as for somebody who was never on the list.
  EXPECT_EQ(lift(owner, owner_now.access_token, b.token)["code"].asString(), "US0026")
      << "listed no more";
  EXPECT_EQ(lift(owner, owner_now.access_token, c.token)["code"].asString(), "US0026")
      << "never listed";
  EXPECT_EQ(Code(b.Enter(kRadio2.chat_room_id, "back")), 200);
}

TEST_F(RoomMembersTest, BlacklistReasonsArePerTemplate) {
  // Holds the reasons of each template joined into one text. Equal lists would fall together in
  // the set, so four entries prove four different lists.
  std::set<std::string> all;
  for (const char* type : {"1", "2", "3", "4"}) {
    Json::Value params(Json::objectValue);
    params["type"] = type;
    const Json::Value reply = Content(p::kPathBlackReasons, params);
    ASSERT_EQ(reply["code"].asString(), "8000") << type << ": " << reply;
    ASSERT_TRUE(reply["result"].isArray());
    ASSERT_GE(reply["result"].size(), 2u);
    std::string texts;
    for (const Json::Value& r : reply["result"]) {
      EXPECT_FALSE(r["id"].asString().empty());
      EXPECT_FALSE(r["reason"].asString().empty());
      EXPECT_FALSE(r["orderNo"].asString().empty());
      texts += r["reason"].asString() + "|";
    }
    all.insert(texts);
  }
  EXPECT_EQ(all.size(), 4u) << "each template has its own list";
  // "12" is here because it begins with a valid template: the whole value has to match, not just
  // its first digit.
  for (const char* bad : {"", "0", "5", "12", "abc"}) {
    Json::Value params(Json::objectValue);
    params["type"] = bad;
    const Json::Value reply = Content(p::kPathBlackReasons, params);
    EXPECT_EQ(reply["code"].asString(), "8001") << "\"" << bad << "\": " << reply;
    EXPECT_EQ(reply["msg"].asString(), p::kMsgBadTemplate);
  }
}

TEST_F(RoomMembersTest, OnlyTheOwnerChangesTheHostList) {
  // 100005: owner 13800000009, its host.
  const Account owner = Passport("13800000009");
  const Account other = Passport("13800000013");
  // Adding and removing take the same parameters and differ only in the path. No session token is
  // sent, so the access token alone decides whether the caller is the owner.
  auto change = [&](std::string_view path, const std::string& access, const std::string& host) {
    Json::Value params(Json::objectValue);
    params["roomId"] = kDispatch2.room_id;
    params["presideToken"] = host;
    return Content(path, params, access);
  };
  // The hosts as "token:status".
  auto hosts = [&] {
    Json::Value params(Json::objectValue);
    params["token"] = owner.token;
    params["roomId"] = kDispatch2.room_id;
    std::vector<std::string> tokens;
    const Json::Value reply = Content(p::kPathHostList, params);
    EXPECT_EQ(reply["code"].asString(), "8000") << reply;
    for (const Json::Value& u : reply["result"]) {
      // Status "0" is a listed host and "1" one whose application is still open, so a single
      // comparison checks who is on the list, in which order and in what state.
      tokens.push_back(u["token"].asString() + ":" + u["status"].asString());
    }
    return tokens;
  };
  const std::string owner_host = owner.token + ":0";
  EXPECT_EQ(change(p::kPathAddHost, other.access_token, other.token)["msg"].asString(), p::kMsgNotOwner);
  EXPECT_EQ(change(p::kPathAddHost, "", other.token)["code"].asString(), "4002");
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, "nobody")["msg"].asString(), p::kMsgUserNotFound);
  // Three refused additions came before this; the list must still hold the owner alone.
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host}));
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, other.token)["code"].asString(), "8000");
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host, other.token + ":1"})) << "pending until confirmed";
  // The owner's search marks him pending too; another's search does not.
  auto searched = [&](const Account& by) {
    Json::Value params(Json::objectValue);
    params["token"] = by.token;
    params["keys"] = "麦霸";
    const Json::Value reply = Content(p::kPathSearchUsers, params);
    for (const Json::Value& u : reply["result"]["user"]) {
      if (u["token"].asString() == other.token) return u["status"].asString();
    }
    // A value that is neither "0" nor "1", so a search that does not find him fails the comparison
    // instead of passing as "not a host".
    return std::string("not found");
  };
  EXPECT_EQ(searched(owner), "1");
  EXPECT_EQ(searched(other), "0");

  // A second application for him is refused, pending or listed.
  const Json::Value twice = change(p::kPathAddHost, owner.access_token, other.token);
  EXPECT_EQ(twice["code"].asString(), "8001") << twice;
  EXPECT_EQ(twice["msg"].asString(), p::kMsgHostListed);
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, owner.token)["msg"].asString(), p::kMsgHostListed);

  // The service answers the application: declined, he is off the list; applied for again and
  // accepted, he is listed.
  Ctl({"host-apply", kDispatch2.room_id, "13800000007", "accept"}, 1);
  Ctl({"host-apply", "999999", "13800000013", "accept"}, 1);
  Ctl({"host-apply", kDispatch2.room_id, "13800000013", "maybe"}, 1);
  EXPECT_EQ(Ctl({"host-apply", kDispatch2.room_id, "13800000013", "decline"}), "ok\n");
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host}));
  // The decline closed the application, so there is nothing left to accept until the owner applies
  // again. The same holds after the accept below, where a second one fails.
  Ctl({"host-apply", kDispatch2.room_id, "13800000013", "accept"}, 1);
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, other.token)["code"].asString(), "8000");
  // This time the user is named by his token instead of his mobile; the command takes either.
  EXPECT_EQ(Ctl({"host-apply", kDispatch2.room_id, other.token, "accept"}), "ok\n");
  Ctl({"host-apply", kDispatch2.room_id, other.token, "accept"}, 1);
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host, other.token + ":0"}));
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, other.token)["msg"].asString(), p::kMsgHostListed);
  EXPECT_EQ(Ctl({"host-confirm", kDispatch2.room_id, other.token}), "confirmed already\n");

  // He is listed at this point and names himself, and is still refused: being a host gives no
  // right over the list, not even over one's own entry.
  EXPECT_EQ(change(p::kPathRemoveHost, other.access_token, other.token)["msg"].asString(),
            p::kMsgNotOwner);
  EXPECT_EQ(change(p::kPathRemoveHost, owner.access_token, other.token)["code"].asString(), "8000");
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host}));
  // Added anew after his removal, he waits again.
  EXPECT_EQ(change(p::kPathAddHost, owner.access_token, other.token)["code"].asString(), "8000");
  EXPECT_EQ(hosts(), (std::vector<std::string>{owner_host, other.token + ":1"}));
}

TEST_F(RoomMembersTest, ARoomHasFourAdminsAtMostAndOnlyItsCreatorMakesThemInTheChatRoom) {
  // 100005: owner 13800000009, no admins.
  const Account owner = Passport("13800000009");
  // Returns the reply instead of asserting success as SetAdmin does, because the fifth request is
  // expected to be refused.
  auto set_admin = [&](const std::string& token) {
    Json::Value params(Json::objectValue);
    params["token"] = owner.token;
    params["room_id"] = kDispatch2.room_id;
    params["user_token"] = token;
    params["type"] = "1";
    return Content(p::kPathSetAdmin, params);
  };
  std::vector<Account> admins;
  for (const char* mobile : {"13800000003", "13800000006", "13800000007", "13800000010"}) {
    admins.push_back(Passport(mobile));
    const Json::Value reply = set_admin(admins.back().token);
    EXPECT_EQ(reply["code"].asString(), "8000") << mobile << reply;
  }
  const Account fifth = Passport("13800000013");
  const Json::Value refused = set_admin(fifth.token);
  EXPECT_EQ(refused["code"].asString(), "8001") << refused;
  EXPECT_EQ(refused["msg"].asString(), p::kMsgTooManyAdmins);
  // The limit counts different users, not requests. With four admins in place a new user would be
  // the fifth and is refused, while setting one of the four again leaves the count at four.
  EXPECT_EQ(set_admin(admins[0].token)["code"].asString(), "8000") << "an admin set again is no fifth";

  Peer o = Enter("13800000009", kDispatch2);
  Peer admin = Enter("13800000003", kDispatch2);
  Peer plain = Enter("13800000013", kDispatch2);
  auto attribute = [&](Peer& by, const Peer& target, int which, bool opt) {
    Json::Value data(Json::objectValue);
    data[room::kKeyAccount] = target.token;
    data[room::kKeyAttribute] = which;
    data[room::kKeyOpt] = opt;
    data[room::kKeyNotifyExt] = "";
    return Code(by.Simple(room::kTypeSetAttribute, kDispatch2.chat_room_id, data));
  };
  // All rows act on the same plain member and build on one another: he is made admin in the
  // second, so the fourth gets 417 for setting it again, and the fifth takes it back. Reordering
  // the rows changes the expected codes.
  struct Case {
    const char* what;
    Peer* by;
    int which;
    bool opt;
    int code;
  } cases[] = {
      {"an admin makes no admin", &admin, room::kAttributeAdmin, true, 403},
      {"the creator does", &o, room::kAttributeAdmin, true, 200},
      {"nor unmakes one", &admin, room::kAttributeAdmin, false, 403},
      {"set already", &o, room::kAttributeAdmin, true, 417},
      {"the creator unmakes him", &o, room::kAttributeAdmin, false, 200},
      {"an admin may still make a member normal", &admin, room::kAttributeNormal, false, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(attribute(*c.by, plain, c.which, c.opt), c.code) << c.what;
  // An admin away is still a fixed member: the creator may take his attribute, nobody else.
  Peer away_admin = LoginPeer(*service_, *client_, "13800000006");
  EXPECT_EQ(attribute(admin, away_admin, room::kAttributeAdmin, false), 403);
  EXPECT_EQ(attribute(o, away_admin, room::kAttributeAdmin, true), 417);
  EXPECT_EQ(attribute(o, away_admin, room::kAttributeAdmin, false), 200);
  Peer stranger = LoginPeer(*service_, *client_, "13800000012");
  EXPECT_EQ(attribute(o, stranger, room::kAttributeAdmin, false), 404);

  // The operator makes the chat room refuse a member's next queries as too often, then not.
  Ctl({"room-busy", "nobody"}, 1);
  Ctl({"room-busy", "13800000013", "x"}, 1);
  EXPECT_EQ(Ctl({"room-busy", "13800000013", "2"}), "ok\n");
  // Sent directly and not through Members, which expects 200. With "2" set, plain's first two
  // queries get 416 and his third 200; the owner's query in between is answered and does not use
  // up one of the two.
  Json::Value data(Json::objectValue);
  data[room::kKeyMemberKind] = room::kKindTemporary;
  data[room::kKeyLimit] = 100;
  EXPECT_EQ(Code(plain.Simple(room::kTypeMembers, kDispatch2.chat_room_id, data)), 416);
  EXPECT_EQ(Code(o.Simple(room::kTypeMembers, kDispatch2.chat_room_id, data)), 200) << "his alone";
  EXPECT_EQ(Code(plain.Simple(room::kTypeMembers, kDispatch2.chat_room_id, data)), 416);
  EXPECT_EQ(Code(plain.Simple(room::kTypeMembers, kDispatch2.chat_room_id, data)), 200);
}

TEST_F(RoomMembersTest, A303CountsTheRunOfOneGiftGiverAndReceiverAndCarriesItsAmount) {
  Peer a = Enter("13800000007", kPlain);
  Peer b = Enter("13800000006", kPlain);
  Peer c = Enter("13800000001", kPlain);  // 5000 diamonds
  // Returns one of two things: the service's reply when the gift is refused, or the data of the
  // 303 that A hears when it is accepted. Callers read "msg" from the first and "count" or
  // "amount" from the second.
  auto give = [&](const std::string& to, const std::string& gift, const std::string& amount) {
    Json::Value params(Json::objectValue);
    params["token"] = c.token;
    params["room_id"] = kPlain.room_id;
    params["gift_id"] = gift;
    params["amount"] = amount;
    params["to_token"] = to;
    const Json::Value reply = Content(p::kPathRewardMoney, params);
    // Must return before the wait below, since a refused gift sends no 303 to wait for.
    if (reply["code"].asString() != "8000") return reply;
    // The new balance, as the account has it and as the gift panel reads it.
    EXPECT_TRUE(reply["result"]["balance"].isString()) << reply;
    EXPECT_EQ(reply["result"]["balance"].asString(), std::to_string(reply["result"]["diamond_amount"].asInt64()));
    // What A hears: the 303's data.
    const Json::Value frame = a.link->WaitFor([](const Json::Value& f) {
      return f[im::kKeyType].asString() == room::kTypeSendMsg &&
             Parse(f[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString())["type"].asInt() == 303;
    });
    return Parse(frame[im::kKeyData][room::kKeyMsg][room::kMsgAttach].asString())["data"];
  };
  // The count is the number of gifts in the run and not the sum of amounts: 1, 10 and 1 of gift 1
  // to B give counts 1, 2 and 3. Gift 2 and receiver A each start at 1 without ending that run, so
  // the last step is its fourth.
  struct Step {
    const char* what;
    std::string to;
    const char* gift;
    const char* amount;
    const char* count;
    const char* amount_heard;
  } steps[] = {
      {"first", b.token, "1", "1", "1", "1"},
      {"again", b.token, "1", "10", "2", "10"},
      {"and again", b.token, "1", "1", "3", "1"},
      {"another gift starts its own run", b.token, "2", "1", "1", "1"},
      {"another receiver too", a.token, "1", "1", "1", "1"},
      {"the first run goes on", b.token, "1", "3", "4", "3"},
  };
  for (const Step& s : steps) {
    const Json::Value heard = give(s.to, s.gift, s.amount);
    EXPECT_EQ(heard["count"].asString(), s.count) << s.what << ": " << heard;
    EXPECT_EQ(heard["amount"].asString(), s.amount_heard) << s.what;
  }
  // Refused amounts send nothing: the next gift goes on with the run.
  for (const char* bad : {"100000", "99999999999999999999", "0", "abc", "-5", ""}) {
    EXPECT_EQ(give(b.token, "1", bad)["msg"].asString(), p::kMsgBadGiftAmount) << bad;
  }

  // A pause longer than the window ends the run.
  Ctl({"gift-combo-window", "100"});
  // Taken after the last gift, so the pause since that gift is at least the 150 waited here, which
  // is longer than the window of 100.
  const auto last = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(last + std::chrono::milliseconds(150));
  EXPECT_EQ(give(b.token, "1", "1")["count"].asString(), "1") << "a new run";
  // The window is widened before the next gift, so a slow machine cannot let the new run lapse
  // between the two and turn the expected 2 into a 1.
  Ctl({"gift-combo-window", "10000"});
  EXPECT_EQ(give(b.token, "1", "1")["count"].asString(), "2");
}

TEST_F(RoomMembersTest, FakeMembersAreAnnouncedPagedAndTakenOut) {
  Peer owner = Enter("13800000014", kNewcomers);
  // The command prints how many are in the room afterwards: 150 added and the owner make 151.
  EXPECT_EQ(Ctl({"room-fake-members", kNewcomers.room_id, "ADD", "150"}), "151\n");
  std::set<std::string> announced;
  // Runs until 150 different names were heard; a name announced twice does not count. If the
  // notices stop early, the null check inside ends the test instead of looping for ever.
  while (announced.size() < 150) {
    const Json::Value in = owner.link->WaitFor([](const Json::Value& frame) {
      const Json::Value& n = frame[im::kKeyData][room::kKeyNotification];
      return n[room::kNotifyId].asInt() == room::kNotifyMemberIn &&
             n[room::kNotifyTargets][0].asString().starts_with("fake-");
    });
    ASSERT_FALSE(in.isNull()) << announced.size() << " announced";
    announced.insert(in[im::kKeyData][room::kKeyNotification][room::kNotifyTargets][0].asString());
  }
  // Newest first, paged by the last record's enter time, each time unique.
  std::vector<Json::Value> all;
  std::int64_t offset = 0;
  // Two pages are enough for 150 records, 100 and then 50, and the short one ends the loop. The
  // bound of five stops it if the offset is ignored and full pages keep coming. An empty page also
  // breaks off before its last record is read.
  for (int pages = 0; pages < 5; ++pages) {
    const Json::Value page = Members(owner, kNewcomers, room::kKindTemporary, offset);
    for (const Json::Value& m : page) all.push_back(m);
    if (page.size() < 100) break;
    offset = page[page.size() - 1][room::kMemberEnterTime].asInt64();
  }
  // 150 and not 151, because the owner is a fixed member and not in this kind of page.
  ASSERT_EQ(all.size(), 150u);
  std::set<std::string> levels;
  int with_icons = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0) {
      // Strictly smaller, not just sorted. Paging goes on after an enter time, so with two equal
      // times at a page's end the second record could be skipped.
      EXPECT_LT(all[i][room::kMemberEnterTime].asInt64(), all[i - 1][room::kMemberEnterTime].asInt64());
    }
    EXPECT_EQ(all[i][room::kMemberOnlineState].asInt(), 1);
    const Json::Value ext = Parse(all[i][room::kMemberExt].asString());
    EXPECT_EQ(ext["token"].asString(), all[i][room::kMemberAccount].asString());
    levels.insert(ext["diamond_vip_level_v2"].asString());
    if (ext["god_icons"].isArray() && !ext["god_icons"].empty()) ++with_icons;
  }
  // The made-up members have to vary: at least four different levels, and icons on some but not on
  // all of them.
  EXPECT_GT(levels.size(), 3u);
  EXPECT_GT(with_icons, 0);
  EXPECT_LT(with_icons, 150);
  EXPECT_TRUE(announced.contains(all[0][room::kMemberAccount].asString()));

  // 150 less 10 and the owner make 141. The notice below must name the first record of the list
  // read above, which is the newest.
  EXPECT_EQ(Ctl({"room-fake-members", kNewcomers.room_id, "REMOVE", "10"}), "141\n");
  EXPECT_FALSE(owner.WaitForNotice(room::kNotifyMemberOut, all[0][room::kMemberAccount].asString())
                   .isNull())
      << "the newest went first";
  // 140 are left, but a page holds at most 100.
  EXPECT_EQ(Members(owner, kNewcomers, room::kKindTemporary).size(), 100u);
  // More than the 140 there are: the command takes what it can and does not fail.
  EXPECT_EQ(Ctl({"room-fake-members", kNewcomers.room_id, "REMOVE", "500"}), "1\n")
      << "the real member stays";

  // Each row has one bad part: a zero count, a count that is no number, an unknown action and an
  // unknown room. The suite's Ctl is called directly because any non-zero exit code will do, while
  // the helper wants an exact one.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"room-fake-members", kNewcomers.room_id, "ADD", "0"},
        {"room-fake-members", kNewcomers.room_id, "ADD", "x"},
        {"room-fake-members", kNewcomers.room_id, "DOUBLE", "3"},
        {"room-fake-members", "999999", "ADD", "3"}}) {
    std::string output;
    EXPECT_NE(service_->Ctl(bad, &output), 0) << bad[2] << " " << bad[3];
  }
}

}  // namespace
}  // namespace talvo_test
