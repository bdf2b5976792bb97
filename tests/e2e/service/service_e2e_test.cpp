// The real talvo-service over HTTPS: the login and lobby flows, the refusals, static pictures,
// connection reuse and a clean stop.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/service/service_suite.h"
#include "file_util.h"
#include "wait_until.h"
#include "scoped_temp_dir.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

const std::string kPassport(p::kPassportHost);
const std::string kTrade(p::kTradeHost);
const std::string kContent(p::kContentHost);
const std::string kRoom(p::kRoomHost);
const std::string kLegacy(p::kLegacyHost);

// Builds a JSON object from key and value pairs, with strings, numbers and booleans mixed through
// Json::Value's conversions. An empty list gives an empty object, not null, and a repeated key
// keeps its last value.
Json::Value Params(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  Json::Value params(Json::objectValue);
  for (const auto& [key, value] : members) params[key] = value;
  return params;
}

// Reads "code" from the envelope, or "" if it is absent. The room host answers with "mcode"
// instead, so its replies are read directly.
std::string Code(const HttpResult& r) { return r.json.get("code", "").asString(); }
std::string Msg(const HttpResult& r) { return r.json.get("msg", "").asString(); }

// Adds a checked password login and a shortcut to the content host, where most of the lobby
// requests go; requests to the other hosts call client_ directly.
class ServiceE2e : public ServiceSuite {
 protected:
  // Gives back only the envelope's result, with the token in it. Tests that expect a refused login
  // use PasswordLoginRaw, since this one fails the test on a code other than "8000".
  Json::Value PasswordLogin(const std::string& mobile) {
    auto r = PasswordLoginRaw(mobile);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Code(r), "8000") << r.body;
    return r.json["result"];
  }

  HttpResult Lobby(const std::string& path, Json::Value params) {
    return client_->Post(kContent, path, params);
  }
};

TEST_F(ServiceE2e, PasswordLoginThenProfileBalanceAndLobby) {
  Json::Value login = PasswordLogin(ServiceFixture::kDemoMobile);
  const std::string token = login["token"].asString();
  ASSERT_FALSE(token.empty());
  EXPECT_FALSE(login["accessToken"].asString().empty());
  EXPECT_EQ(login["mobile"].asString(), ServiceFixture::kDemoMobile);
  EXPECT_FALSE(login["userInfoAbsence"].asBool());

  // Both tokens are the caller's own, so this is his own profile.
  auto profile = Lobby(std::string(p::kPathUserProfile), Params({{"fromToken", token}, {"toToken", token}}));
  ASSERT_EQ(Code(profile), "8000") << profile.body;
  EXPECT_EQ(profile.json["result"]["nickname"].asString(), "小鹿主持");
  EXPECT_TRUE(profile.json["result"]["godCatList"].isArray());

  auto account = client_->Post(kTrade, std::string(p::kPathAccount), Params({{"token", token}}));
  ASSERT_EQ(Code(account), "8000");
  EXPECT_EQ(account.json["result"]["diamond_amount"].asInt64(), 5000);

  auto tabs = Lobby(std::string(p::kPathRoomTabs), Params({{"token", token}}));
  ASSERT_EQ(Code(tabs), "8000");
  std::vector<std::string> names;
  for (const auto& tab : tabs.json["result"]) names.push_back(tab["templateName"].asString());
  // Compared as a list, so the order of the tabs counts as much as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"热门", "派单", "相亲", "交友", "电台", "收藏"}));

  // Every template tab lists open rooms of its template only.
  for (const auto& tab : tabs.json["result"]) {
    const std::string templet = tab["templateId"].asString();
    // A tab without a templateId has no template to filter by; the hot and collected lists are
    // asked for by type further down.
    if (templet.empty()) continue;
    auto list = Lobby(std::string(p::kPathRoomList),
                      Params({{"token", token}, {"type", ""}, {"templet", templet},
                              {"pageNo", 0}, {"pageSize", 200}}));
    ASSERT_EQ(Code(list), "8000");
    // An empty list would make the loop below pass without checking a room.
    ASSERT_FALSE(list.json["result"]["list"].empty()) << "template " << templet;
    for (const auto& room : list.json["result"]["list"]) {
      EXPECT_EQ(room["templet"].asString(), templet);
      EXPECT_EQ(room["status"].asInt(), 1);
    }
  }

  auto hot = Lobby(std::string(p::kPathRoomList),
                   Params({{"token", token}, {"type", "hot"}, {"templet", ""}, {"pageNo", 0}, {"pageSize", 200}}));
  auto collected = Lobby(std::string(p::kPathRoomList),
                         Params({{"token", token}, {"type", "collect"}, {"templet", ""}, {"pageNo", 0}, {"pageSize", 200}}));
  // Collects the ids into a set, so the comparisons do not depend on the order in which rooms are
  // listed.
  auto ids = [](const HttpResult& r) {
    std::set<std::string> out;
    for (const auto& room : r.json["result"]["list"]) out.insert(room["room_id"].asString());
    return out;
  };
  EXPECT_EQ(ids(hot).count("100006"), 0u) << "a closed room is not hot";
  // The closed room 100006 stays among the collected rooms although it is missing from the hot
  // ones.
  EXPECT_EQ(ids(collected), (std::set<std::string>{"100004", "100006"}));
  for (const auto& room : hot.json["result"]["list"]) {
    if (room["room_id"].asString() == "100003") {
      // The list shows a mask in place of the password; the enter call below returns the password
      // itself.
      EXPECT_EQ(room["password"].asString(), "******");
    }
  }

  auto enter = Lobby(std::string(p::kPathEnterRoom), Params({{"token", token}, {"room_id", "100003"}}));
  ASSERT_EQ(Code(enter), "8000") << enter.body;
  EXPECT_EQ(enter.json["result"]["password"].asString(), "8888");
  EXPECT_EQ(enter.json["result"]["chat_room_id"].asString(), "5000000003");
  EXPECT_EQ(enter.json["result"]["superManager"].asString(), "0");
  EXPECT_FALSE(enter.json["result"]["user_model"]["user_token"].asString().empty());

  auto closed = Lobby(std::string(p::kPathEnterRoom), Params({{"token", token}, {"room_id", "100006"}}));
  // Being in the caller's collection does not open a closed room to him.
  EXPECT_NE(Code(closed), "8000");
  EXPECT_EQ(Msg(closed), std::string(p::kMsgRoomNotOpen));

  auto status = Lobby(std::string(p::kPathOwnRoomStatus), Params({{"token", token}}));
  // The result is a bare number here, not an object. Three accounts cover its three values: one
  // with an open room, one with none and one whose room is closed.
  EXPECT_EQ(status.json["result"].asInt(), p::kOwnRoomExists);
  const std::string other = PasswordLogin("13800000003")["token"].asString();
  status = Lobby(std::string(p::kPathOwnRoomStatus), Params({{"token", other}}));
  EXPECT_EQ(status.json["result"].asInt(), p::kOwnRoomNone);
  // The owner of the closed room 100006 finds it frozen.
  const std::string closed_owner = PasswordLogin("13800000010")["token"].asString();
  status = Lobby(std::string(p::kPathOwnRoomStatus), Params({{"token", closed_owner}}));
  EXPECT_EQ(status.json["result"].asInt(), p::kOwnRoomFrozen);
}

// The operator holds one path's answers back; other requests are answered meanwhile.
TEST_F(ServiceE2e, ADelayedPathAnswersLateWhileOthersAnswerAtOnce) {
  const std::string token = PasswordLogin(ServiceFixture::kDemoMobile)["token"].asString();
  const std::string tabs_path(p::kPathRoomTabs);
  const std::filesystem::path log = service_->data_dir() / "stderr.log";
  // Counts how often the path occurs in the request log. A count is needed because earlier
  // requests for the same path may be logged already, so merely finding it would not show that the
  // new one arrived.
  const auto logged_tabs = [&] {
    const std::string text = ReadFile(log);
    size_t count = 0;
    for (size_t at = text.find(tabs_path); at != std::string::npos; at = text.find(tabs_path, at + 1)) ++count;
    return count;
  };
  // Taken before the slow request starts, so a higher count later can only come from a request
  // sent after this point.
  const size_t tabs_before = logged_tabs();
  ASSERT_EQ(service_->Ctl({"delay-path", tabs_path, "1500"}), 0);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Written by the thread while the test reads it, hence atomic. The plain HttpResult beside it is
  // read only after the join.
  std::atomic<bool> tabs_done{false};
  HttpResult tabs;
  std::thread slow([&] {
    // The thread has a client of its own because client_ is sending the list request at the same
    // time.
    SignedClient other(*service_, std::string(p::kAppSigningKey));
    tabs = other.Post(kContent, tabs_path, Params({{"token", token}}));
    // Set after the answer is stored, so false means that the delayed call has not yet returned.
    tabs_done = true;
  });
  // The service has taken the tab request (it logs a request before its answer goes out).
  EXPECT_TRUE(WaitUntil([&] { return logged_tabs() > tabs_before; }));
  // Sent only after the wait above has seen the tab request logged. Otherwise the list might
  // overtake it on the way, and the early answer would say nothing about the delay.
  auto list = Lobby(std::string(p::kPathRoomList),
                    Params({{"token", token}, {"type", "hot"}, {"templet", ""}, {"pageNo", 0},
                            {"pageSize", 200}}));
  // From the thread's start to the join the checks are EXPECT, not ASSERT: returning early would
  // destroy a joinable std::thread, which terminates the whole test program.
  EXPECT_FALSE(tabs_done) << "the list was answered while the tabs were held back";
  slow.join();
  EXPECT_EQ(Code(list), "8000");
  EXPECT_EQ(Code(tabs), "8000");
  // The clock was started before the request was sent, so the time measured includes the full
  // delay of 1500 ms.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
  // Lifts the delay, so later requests for the tabs are not held back; the timed request that
  // follows confirms it.
  ASSERT_EQ(service_->Ctl({"delay-path", tabs_path, "0"}), 0);
  const auto again = Clock::now();
  EXPECT_EQ(Code(Lobby(tabs_path, Params({{"token", token}}))), "8000");
  EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(1500));
}

TEST_F(ServiceE2e, AccountThatNeedsSmsLogsInWithTheLoggedCode) {
  const std::string mobile = "13800000002";
  // The right password alone is not enough for this account: the answer asks for an SMS code
  // instead of logging in.
  ASSERT_EQ(Code(PasswordLoginRaw(mobile)), std::string(p::kCodeNeedSmsCode));

  auto sent = Lobby(std::string(p::kPathSmsCodeForLogin),
                    Params({{"mobile", mobile}, {"typeid", "6"}, {"send_mode", "1"}}));
  ASSERT_EQ(Code(sent), "8000");
  // No message has to be received: the service writes the code to its output, and the fixture
  // waits for it there.
  const std::string code = service_->WaitForSmsCode(mobile);
  ASSERT_EQ(code.size(), 4u) << service_->Output();

  // Picks a code sure to differ from the one sent: "0000", or "0001" if "0000" was sent.
  const std::string wrong = code == "0000" ? "0001" : "0000";
  auto refused = Lobby(std::string(p::kPathSmsCodeLogin), Params({{"mobile", mobile}, {"code", wrong}}));
  EXPECT_EQ(Msg(refused), std::string(p::kErrWrongCode));
  // Comes after the wrong try on purpose: one failed attempt must leave the sent code usable.
  auto accepted = Lobby(std::string(p::kPathSmsCodeLogin), Params({{"mobile", mobile}, {"code", code}}));
  ASSERT_EQ(Code(accepted), "8000") << accepted.body;
  EXPECT_EQ(accepted.json["result"]["mobile"].asString(), mobile);
  // The demo code is accepted whatever code was sent, as the next test shows. If the code sent
  // happens to equal it, a second login would prove nothing about codes being used up.
  if (code != p::kDemoSmsCode) {
    auto reused = Lobby(std::string(p::kPathSmsCodeLogin), Params({{"mobile", mobile}, {"code", code}}));
    EXPECT_EQ(Msg(reused), std::string(p::kErrWrongCode)) << "a code is used up by its login";
  }
}

TEST_F(ServiceE2e, SmsCodeLoginWithTheDemoCode) {
  // An unknown mobile is no error: the code is "8000", and "exist" tells the caller that there is
  // no such account.
  auto unknown = client_->Post(kPassport, std::string(p::kPathSendSmsCode),
                               Params({{"mobile", "13900000000"}, {"sendMode", "1"}, {"bizType", "3"}}));
  ASSERT_EQ(Code(unknown), "8000");
  EXPECT_FALSE(unknown.json["result"]["exist"].asBool());

  const std::string mobile = "13800000003";
  auto sent = client_->Post(kPassport, std::string(p::kPathSendSmsCode),
                            Params({{"mobile", mobile}, {"sendMode", "1"}, {"bizType", "3"}}));
  EXPECT_TRUE(sent.json["result"]["exist"].asBool());
  // The demo code is used below, but a code must still have been sent for this mobile.
  EXPECT_EQ(service_->WaitForSmsCode(mobile).size(), 4u);

  auto check = client_->Post(kPassport, std::string(p::kPathCheckSmsCode),
                             Params({{"mobile", mobile}, {"verifyCode", std::string(p::kDemoSmsCode)}, {"bizType", "3"}}));
  ASSERT_EQ(Code(check), "8000");
  // The result is the authentication token itself, as a bare string. The login that follows takes
  // it in place of the code.
  const std::string auth_token = check.json["result"].asString();
  ASSERT_FALSE(auth_token.empty());

  Json::Value code_login = Params({{"mobile", mobile}, {"authToken", auth_token}, {"nationCode", "86"}});
  auto login = client_->Post(kPassport, std::string(p::kPathAuthCodeLogin), code_login);
  ASSERT_EQ(Code(login), "8000") << login.body;
  EXPECT_FALSE(login.json["result"]["token"].asString().empty());
  // Exactly the same request again, so the used-up token is the one thing that can turn it down.
  auto again = client_->Post(kPassport, std::string(p::kPathAuthCodeLogin), code_login);
  EXPECT_EQ(Msg(again), std::string(p::kErrCodeExpired)) << "an authentication token serves once";
}

TEST_F(ServiceE2e, WrongPasswordUnknownTokenAndBadBodyAreRefusedInTheEnvelope) {
  // The password travels as an MD5 hex digest, so the wrong one is hashed too and is refused for
  // its value, not its form.
  auto wrong = client_->Post(kPassport, std::string(p::kPathLogin),
                             Params({{"mobile", ServiceFixture::kDemoMobile}, {"password", HexDigest(EVP_md5(), "nope")}}));
  // For this refusal the code and the message are the same text, so both members are compared with
  // one constant.
  EXPECT_EQ(Code(wrong), std::string(p::kErrWrongPassword));
  EXPECT_EQ(Msg(wrong), std::string(p::kErrWrongPassword));
  auto frozen = PasswordLoginRaw("13800000005");
  EXPECT_EQ(Msg(frozen), std::string(p::kErrUserFrozen));

  auto stranger = Lobby(std::string(p::kPathRoomTabs), Params({{"token", "no-such-token"}}));
  EXPECT_EQ(Code(stranger), std::string(p::kCodeTokenInvalid));

  auto headers = client_->SignedHeaders("");
  // The headers are signed properly, so the refusal is about the body: "{token:" has an unquoted
  // key and breaks off. The answer is still an envelope with a code.
  auto not_json = client_->PostRaw(kContent, std::string(p::kPathRoomTabs), "{token:", headers);
  EXPECT_EQ(Code(not_json), std::string(p::kCodeBadRequest));
}

TEST_F(ServiceE2e, RequestsWithABadSignatureAreRefused) {
  // The same kind of client with another signing key: its requests are complete and differ only in
  // their signature.
  SignedClient wrong_key(*service_, "Zz9Zz9Zz");
  Json::Value params = Params({{"mobile", ServiceFixture::kDemoMobile}, {"password", "x"}});
  auto refused = wrong_key.Post(kPassport, std::string(p::kPathLogin), params);
  // The refusal is told in the envelope; the HTTP status stays 200. The password "x" is wrong as
  // well, so the signature code shows that the signature is judged first.
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(Code(refused), std::string(p::kCodeSignatureRefused));
  EXPECT_EQ(Msg(refused), std::string(p::kMsgSignatureRefused));
  EXPECT_FALSE(refused.json.isMember("result"));

  // A header changed after signing, a missing digest, and the room API's own envelope.
  auto tampered = client_->SignedHeaders("");
  // Index 5 here and index 12 below go by the order in which SignedHeaders lists its headers.
  // Adding or moving a header there changes which one is altered or dropped here.
  tampered[5].second = "another-device";
  EXPECT_EQ(Code(client_->PostRaw(kPassport, std::string(p::kPathLogin), CompactJson(params), tampered)),
            std::string(p::kCodeSignatureRefused));
  auto unsigned_headers = client_->SignedHeaders("");
  unsigned_headers.erase(unsigned_headers.begin() + 12);
  EXPECT_EQ(Code(client_->PostRaw(kPassport, std::string(p::kPathLogin), CompactJson(params), unsigned_headers)),
            std::string(p::kCodeSignatureRefused));
  auto room = wrong_key.Post(kRoom, "/room/api/v1/speak/command", Params({{"cmd", "02"}}));
  EXPECT_EQ(room.json.get("mcode", "").asString(), std::string(p::kCodeSignatureRefused));

  // The legacy call carries its signature in the form body and needs no signed headers, so it is
  // built apart and sent raw. The search test passes kLegacySigningSecret in the place of the last
  // argument.
  const std::string body = SignedClient::LegacyBody("SearchRuzerazo", Params({{"room_no", "8001"}}),
                                                    "00000000000000000000000000000000");
  auto legacy = client_->PostRaw(kLegacy, std::string(p::kLegacyPath), body,
                                 {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}});
  EXPECT_EQ(Code(legacy), std::string(p::kCodeSignatureRefused));
}

TEST_F(ServiceE2e, LegacySearchFindsRoomsByNumberAndTitle) {
  const std::string token = PasswordLogin(ServiceFixture::kDemoMobile)["token"].asString();
  // One field, room_no, takes either a room number or part of a title. The token goes in together
  // with the access token made from it.
  auto search = [&](const std::string& text) {
    const std::string body = SignedClient::LegacyBody(
        "SearchRuzerazo", Params({{"room_no", text}, {"token", token},
                                  {"access_token", SignedClient::AccessTokenOf(token)},
                                  {"pagesize", "200"}}),
        std::string(p::kLegacySigningSecret));
    return client_->PostRaw(kLegacy, std::string(p::kLegacyPath), body,
                            {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}});
  };
  auto by_number = search("8003");
  ASSERT_EQ(Code(by_number), "8000") << by_number.body;
  // Must stop the test on a mismatch, as the first entry is read next.
  ASSERT_EQ(by_number.json["result"].size(), 1u);
  // The number searched for and the room's id are different things: number 8003 belongs to room
  // 100003.
  EXPECT_EQ(by_number.json["result"][0]["room_id"].asString(), "100003");
  EXPECT_EQ(by_number.json["result"][0]["password"].asString(), "******");
  EXPECT_EQ(search("电台").json["result"].size(), 2u);
  EXPECT_EQ(search("%").json["result"].size(), 0u) << "wildcards match literally";
}

TEST_F(ServiceE2e, PicturesAreServedOverHttpsAndNothingOutsideTheirFolder) {
  const std::string token = PasswordLogin(ServiceFixture::kDemoMobile)["token"].asString();
  auto profile = Lobby(std::string(p::kPathUserProfile), Params({{"fromToken", token}, {"toToken", token}}));
  std::string avatar = profile.json["result"]["avatar"].asString();
  const std::string image_host = "https://" + std::string(p::kImageHost);
  ASSERT_EQ(avatar.rfind(image_host + std::string(p::kStaticPrefix), 0), 0u) << avatar;
  avatar.insert(image_host.size(), client_->Port());

  // A thumbnail query gives the picture at that size, as an image CDN does; others are ignored.
  const auto png_side = [](const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return -1;
    // After the 8-byte signature come the length and the type of the header chunk, then the width
    // as four big-endian bytes at 16 to 19. The lower two are enough for sides below 65536: bytes
    // 0x00 0x60 give 96. Anything too short or without the signature gives -1, which matches no
    // expected side.
    return (static_cast<unsigned char>(png[18]) << 8) | static_cast<unsigned char>(png[19]);
  };
  // The stored picture is 96 pixels wide. A size of 0 and an unrelated query both give it back
  // unchanged.
  for (const auto& [query, side] : std::vector<std::pair<std::string, int>>{
           {"?imageView2/0/w/40/h/40", 40}, {"?imageView2/0/w/64/h/64", 64}, {"", 96},
           {"?imageView2/0/w/0/h/0", 96}, {"?x=1", 96}}) {
    auto picture = client_->Get(avatar + query);
    EXPECT_EQ(picture.status, 200) << query;
    EXPECT_EQ(png_side(picture.body), side) << query;
  }

  const std::string base = image_host + client_->Port();
  EXPECT_EQ(client_->Get(base + "/static/../service.db").status, 404);
  EXPECT_EQ(client_->Get(base + "/static/avatar/none.png").status, 404);
  // Swaps the front part only; the port inserted earlier and the path stay, so the host name is
  // the single difference from the address that worked.
  avatar.replace(0, image_host.size(), "https://" + kContent);
  EXPECT_EQ(client_->Get(avatar).status, 404) << "pictures are on their own host only";
}

TEST_F(ServiceE2e, OtherEndpointsAnswerAFailureEnvelopeOnAReusedConnection) {
  auto first = Lobby("/v1/ruzerazo/no/such/list", Params({{"room_id", "100001"}}));
  EXPECT_EQ(first.status, 200);
  // An endpoint that the service does not know gets HTTP 200 and a failure code. That differs from
  // a known path on the wrong host, which is a 404 in the next test.
  EXPECT_EQ(Code(first), std::string(p::kCodeNotAvailable));
  auto second = Lobby("/v1/ruzerazo/no/such/config", Params({{"type", "1"}}));
  EXPECT_EQ(Code(second), std::string(p::kCodeNotAvailable));
  // Both requests go to the same host, so the second can use the first one's connection. A failure
  // envelope must not close it.
  EXPECT_EQ(second.new_connections, 0) << "the connection is kept alive between requests";
  auto room = client_->Post(kRoom, "/room/api/v1/no/such/list", Params({{"roomId", "1"}}));
  EXPECT_EQ(room.json.get("mcode", "").asString(), std::string(p::kCodeNotAvailable));
}

TEST_F(ServiceE2e, EachPathIsAnsweredOnItsOwnHostAndNotFoundOnAnother) {
  // Pairs a path with the host that serves it and one that does not. The tabs path appears twice,
  // the second time with a bare address that is none of the service's host names.
  const struct {
    std::string_view path;
    std::string own_host;
    std::string other_host;
  } cases[] = {
      {p::kPathLogin, kPassport, kContent},
      {p::kPathSmsCodeLogin, kContent, kPassport},
      {p::kPathAccount, kTrade, kContent},
      {p::kPathRoomTabs, kContent, kTrade},
      {p::kPathRoomTabs, kContent, "127.0.0.1"},
      {"/room/api/v1/info/100001", kRoom, kContent},
      {p::kLegacyPath, kLegacy, kContent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on " + c.other_host);
    // The parameters are empty, so the envelope may well be a refusal. Only the HTTP status
    // matters: 200 means that the path is served on this host.
    EXPECT_EQ(client_->Post(c.own_host, std::string(c.path), Params({})).status, 200);
    EXPECT_EQ(client_->Post(c.other_host, std::string(c.path), Params({})).status, 404);
  }
}

TEST_F(ServiceE2e, BodiesSentAfterContinueAreAnsweredAtOnce) {
  // Without a "100 Continue" the request would wait out the 20 s bound below.
  client_->set_expect_timeout_ms(60000);
  auto headers = client_->SignedHeaders("");
  headers.emplace_back("Expect", "100-continue");
  // The filler makes a body of more than 64 KiB. Token "t" is no session, so the token refusal
  // proves that the whole body was received and parsed.
  Json::Value params = Params({{"token", "t"}, {"filler", std::string(64 * 1024, 'a')}});
  const auto start = std::chrono::steady_clock::now();
  auto answer = client_->PostRaw(kContent, std::string(p::kPathRoomTabs), CompactJson(params), headers);
  EXPECT_EQ(answer.curl, CURLE_OK);
  EXPECT_EQ(Code(answer), std::string(p::kCodeTokenInvalid)) << answer.body;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The demo account's password login on a service of the test's own.
HttpResult DemoPasswordLogin(const ServiceFixture& service) {
  // The restart and data folder tests run their own service without the suite, so they need a
  // client bound to the one they pass in.
  SignedClient client(service, std::string(p::kAppSigningKey));
  return client.Post(kPassport, std::string(p::kPathLogin),
                     Params({{"mobile", ServiceFixture::kDemoMobile},
                             {"password", HexDigest(EVP_md5(), ServiceFixture::kDemoPassword)}}));
}

// Runs the service twice on one data folder. The first run records the port, the certificate and
// the token, and the second must show the same three.
TEST(ServiceRestart, KeepsItsCertificateAndStateOnAGivenPortAndStopsCleanly) {
  ScopedTempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::filesystem::path dir = temp.path();
  std::string cert;
  std::string token;
  std::uint16_t port = 0;
  for (int run = 0; run < 2; ++run) {
    // The second start asks for the port the first one was given, free again after its stop.
    ServiceFixture service(dir, port);
    ASSERT_TRUE(service.Start()) << service.error();
    if (run == 0) port = service.port();
    EXPECT_EQ(service.port(), port);
    // The port file holds the number and a line end, written anew or kept, and must agree with the
    // port in use.
    EXPECT_EQ(ReadFile(dir / "port"), std::to_string(service.port()) + "\n");
    if (run == 0) cert = ReadFile(service.cert_path());
    EXPECT_EQ(ReadFile(service.cert_path()), cert);
    auto login = DemoPasswordLogin(service);
    ASSERT_EQ(Code(login), "8000");
    if (run == 0) token = login.json["result"]["token"].asString();
    EXPECT_EQ(login.json["result"]["token"].asString(), token) << "the session token is the IM account";
    // Stop returns the service's exit status; 0 is a clean stop.
    EXPECT_EQ(service.Stop(), 0);
  }
}

// A second service on a folder that a running one holds is refused before it touches anything
// there; the first one goes on serving, and the folder is free again once it stops.
TEST(ServiceDataFolder, ASecondServiceOnAFolderInUseIsRefusedAndChangesNothing) {
  ScopedTempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::filesystem::path dir = temp.path();
  ServiceFixture first(dir);
  ASSERT_TRUE(first.Start()) << first.error();
  // Read before the second start, so that any change it made to the port file or the certificate
  // would show.
  const std::string port_file = ReadFile(dir / "port");
  const std::string cert = ReadFile(first.cert_path());

  ServiceFixture second(dir);
  EXPECT_FALSE(second.Start());
  // Exit status 3 goes with the message below, which names the process holding the folder and the
  // folder itself.
  EXPECT_EQ(second.last_exit(), 3);
  EXPECT_NE(ReadFile(dir / "stderr.log")
                .find("another talvo-service (pid " + std::to_string(first.pid()) +
                      ") is running on the data folder " + dir.string()),
            std::string::npos)
      << ReadFile(dir / "stderr.log");
  // The second service must give up before it listens, not after.
  EXPECT_EQ(second.Output().find("listening"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "port"), port_file);
  EXPECT_EQ(ReadFile(first.cert_path()), cert);

  // The running service still answers a full login after the refused start.
  EXPECT_EQ(Code(DemoPasswordLogin(first)), "8000");

  EXPECT_EQ(first.Stop(), 0);
  // The same fixture object is started again after its failed start; the one thing that changed is
  // that the first service has stopped.
  ASSERT_TRUE(second.Start()) << second.error();
  EXPECT_EQ(second.Stop(), 0);
}

}  // namespace
}  // namespace talvo_test
