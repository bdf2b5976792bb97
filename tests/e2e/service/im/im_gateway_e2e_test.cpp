// The IM gateway of a real talvo-service, through real WebSocket links: login with a session
// token, one client per account and type, multi-device notices, logout, heartbeat, the
// operator's commands, frames that make no sense, SIGTERM and a restart.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/service/service_suite.h"
#include "im_link_test_client.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
using std::chrono::milliseconds;

// Plays IM clients against a running service and checks what each side sees of the other. Connect
// opens a link and returns null when that fails, with the reason in error if one was passed;
// logins, pings and logouts then travel as JSON frames matched to their answers by request id.
// Operator commands go in beside the links through Ctl, and results are read from the frames, the
// service's output and its count of online clients. Closings and log lines come in the service's
// own time, so tests wait for them before checking what follows.
std::unique_ptr<ImLinkTestClient> Connect(const ServiceFixture& service,
                                          const std::string& host = im::kLinkHost,
                                          const std::string& path = im::kLinkPath,
                                          std::string* error = nullptr) {
  auto client = std::make_unique<ImLinkTestClient>();
  std::string why;
  if (!client->Connect({service.address(), service.cert_path().string(), host, path}, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  return client;
}

// A null frame or one without a code reads as 0, so a missing answer fails any comparison with an
// expected code instead of throwing.
int Code(const Json::Value& frame) { return frame[im::kKeyCode].asInt(); }

class ImGatewayTest : public ServiceSuite {
 protected:
  // Gets the session token over HTTPS; the same token then serves as the IM account name in the
  // logins.
  std::string Token(const std::string& mobile) {
    const std::string token = client_->SessionToken(mobile);
    EXPECT_FALSE(token.empty()) << mobile;
    return token;
  }

  // Null means that the link did not open. A refused login is recorded as a failure but still
  // returns the client, so callers need to assert just the pointer before using it.
  std::unique_ptr<ImLinkTestClient> LoggedIn(const std::string& token, int type,
                                             const std::string& device) {
    auto client = Connect(*service_);
    EXPECT_TRUE(client);
    if (!client) return nullptr;
    const Json::Value answer = client->Login(token, type, device);
    EXPECT_EQ(Code(answer), 200) << answer;
    return client;
  }
};

TEST_F(ImGatewayTest, TheLinkIsUpgradedOnItsOwnHostAndPathOnly) {
  std::string error;
  EXPECT_FALSE(Connect(*service_, "api.talvo.example", im::kLinkPath, &error));
  // The word in the error shows that the refusal came at the WebSocket upgrade, not from a
  // connection that failed earlier.
  EXPECT_NE(error.find("upgrade"), std::string::npos) << error;
  EXPECT_FALSE(Connect(*service_, im::kLinkHost, "/im/v1/other", &error));
  EXPECT_NE(error.find("upgrade"), std::string::npos) << error;
  // Host names are compared without regard to case, so the upper-case spelling must be accepted.
  EXPECT_TRUE(Connect(*service_, "IM.TALVO.EXAMPLE", im::kLinkPath, &error)) << error;
}

TEST_F(ImGatewayTest, LoginTakesTheSessionTokenInAnyCaseAndIsLogged) {
  const std::string token = Token("13800000001");
  std::string upper = token;
  // The cast to unsigned char is required because std::toupper is undefined for negative char
  // values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto client = Connect(*service_);
  ASSERT_TRUE(client);
  const Json::Value answer = client->Login(upper, im::kClientPc, "pc-1");
  EXPECT_EQ(answer[im::kKeyType].asString(), im::kTypeLogin);
  EXPECT_EQ(Code(answer), 200);
  EXPECT_TRUE(answer[im::kKeyData][im::kKeyOtherClients].empty());
  // The login named a token, yet the service logs the mobile number; the type it prints for a PC
  // client is 4.
  EXPECT_TRUE(service_->WaitForOutput("im login 13800000001 type 4 device pc-1"));

  std::string output;
  ASSERT_EQ(service_->Ctl({"clients", "13800000001"}, &output), 0);
  EXPECT_NE(output.find("\"device_id\":\"pc-1\""), std::string::npos) << output;
  ASSERT_EQ(service_->Ctl({"clients", token}, &output), 0)
      << "the operator names accounts by token too";
  EXPECT_NE(output.find("pc-1"), std::string::npos) << output;

  client->Close();
  // Waiting for this line comes before the count, because the service notices the closing in its
  // own time and an immediate count could still find the client.
  EXPECT_TRUE(service_->WaitForOutput("im link closed 13800000001 type 4 (closed by the client)"));
  EXPECT_EQ(service_->OnlineImClients("13800000001"), 0);
}

TEST_F(ImGatewayTest, AWrongAccountPasswordOrAppKeyIs302AndTheLinkMayTryAgain) {
  const std::string token = Token("13800000003");
  struct Case {
    const char* what;
    std::string account;
    std::string password;
    std::string app_key;
  };
  // Starting from a login that would succeed, each case spoils one field: the account, the
  // password or the app key.
  const Case cases[] = {
      {"unknown token", "0123456789abcdef0123456789abcdef", "907381",
       std::string(talvo::service::protocol::kImAppKey)},
      {"no account", "", "907381", std::string(talvo::service::protocol::kImAppKey)},
      {"wrong password", token, "907380", std::string(talvo::service::protocol::kImAppKey)},
      {"wrong app key", token, "907381", "c41f8e2b7d06a9e53f1b8c4d2e7a0f60"},
      {"the mobile number is no IM account", "13800000003", "907381",
       std::string(talvo::service::protocol::kImAppKey)},
  };
  // All cases share this one link, so every refusal must leave it open for the next attempt and
  // finally for the good login.
  auto client = Connect(*service_);
  ASSERT_TRUE(client);
  for (const Case& c : cases) {
    EXPECT_EQ(Code(client->Login(c.account, im::kClientPc, "pc", c.password, c.app_key)), 302)
        << c.what;
  }
  EXPECT_TRUE(service_->WaitForOutput("im login refused 302 for 13800000003 type 4", 2));
  EXPECT_EQ(Code(client->Login(token, im::kClientPc, "pc")), 200);
}

TEST_F(ImGatewayTest, ALoginOfTheSameTypeKicksTheEarlierClientOut) {
  const std::string token = Token("13800000012");
  auto first = LoggedIn(token, im::kClientPc, "pc-old");
  auto second = Connect(*service_);
  // The second link opens before anything is kicked; it is the login of the same type that pushes
  // the first client out, not the connection.
  ASSERT_TRUE(first && second);
  const Json::Value answer = second->Login(token, im::kClientPc, "pc-new");
  EXPECT_EQ(Code(answer), 200);
  EXPECT_TRUE(answer[im::kKeyData][im::kKeyOtherClients].empty()) << "the kicked client is gone";

  // The kicked client first gets a notice with the reason and is then closed with 1000, the
  // WebSocket code for a normal closure. The newcomer learns in a frame of its own which device it
  // replaced.
  const Json::Value kickout = first->WaitForFrame(im::kTypeKickout);
  EXPECT_EQ(kickout[im::kKeyData][im::kKeyClientType].asInt(), im::kClientPc);
  EXPECT_EQ(kickout[im::kKeyData][im::kKeyKickReason].asInt(), im::kKickSameClientType);
  EXPECT_EQ(first->WaitForEnd(), std::optional<std::string>("1000")) << "closed after the notice";

  const Json::Value kicked = second->WaitForFrame(im::kTypeKickOther);
  ASSERT_EQ(kicked[im::kKeyData][im::kKeyDeviceIds].size(), 1u);
  EXPECT_EQ(kicked[im::kKeyData][im::kKeyDeviceIds][0].asString(), "pc-old");
  EXPECT_TRUE(
      service_->WaitForOutput("im kick-out 13800000012 type 4 device pc-old by device pc-new"));
  EXPECT_EQ(service_->OnlineImClients("13800000012"), 1);
}

TEST_F(ImGatewayTest, ClientsOfOtherTypesHearOfEachOtherAndLogoutIsAnswered) {
  const std::string token = Token("13800000006");
  auto pc = LoggedIn(token, im::kClientPc, "pc-1");
  auto phone = Connect(*service_);
  ASSERT_TRUE(pc && phone);
  const Json::Value answer = phone->Login(token, im::kClientAndroid, "phone-1");
  ASSERT_EQ(Code(answer), 200);
  // Refers into the answer above, which must stay alive as long as this is used.
  const Json::Value& others = answer[im::kKeyData][im::kKeyOtherClients];
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0][im::kKeyDeviceId].asString(), "pc-1");
  EXPECT_EQ(others[0][im::kKeyClientType].asInt(), im::kClientPc);
  EXPECT_EQ(others[0][im::kKeyClientAccount].asString(), token);
  EXPECT_GT(others[0][im::kKeyLoginTime].asInt64(), 0);

  // The client that was there first is told of the newcomer, while the newcomer learned of it from
  // the login answer; neither had to ask.
  const Json::Value online = pc->WaitForFrame(im::kTypeMultispot);
  EXPECT_EQ(online[im::kKeyData][im::kKeyNotifyType].asInt(), im::kNotifyOnline);
  EXPECT_EQ(online[im::kKeyData][im::kKeyOtherClients][0][im::kKeyDeviceId].asString(), "phone-1");
  EXPECT_EQ(service_->OnlineImClients("13800000006"), 2);

  Json::Value logout(Json::objectValue);
  // The value is carried through to the service's log line, which is checked further down.
  logout[im::kKeyLogoutType] = 3;
  const Json::Value logout_answer =
      phone->WaitForAnswer(phone->SendRequest(im::kTypeLogout, logout));
  EXPECT_EQ(logout_answer[im::kKeyType].asString(), im::kTypeLogout);
  EXPECT_EQ(Code(logout_answer), 200);
  EXPECT_EQ(phone->WaitForEnd(), std::optional<std::string>("1000"));
  // Arrivals and departures use the same frame type, so the notify type has to be checked to tell
  // them apart.
  const Json::Value offline = pc->WaitForFrame(im::kTypeMultispot);
  EXPECT_EQ(offline[im::kKeyData][im::kKeyNotifyType].asInt(), im::kNotifyOffline);
  EXPECT_EQ(offline[im::kKeyData][im::kKeyOtherClients][0][im::kKeyDeviceId].asString(), "phone-1");
  EXPECT_TRUE(service_->WaitForOutput("im logout 13800000006 type 1 logout type 3"));
  // Only the PC client is left: a logout ends one client, not the account's other links.
  EXPECT_EQ(service_->OnlineImClients("13800000006"), 1);
}

TEST_F(ImGatewayTest, HeartbeatIsAnsweredUntilTheOperatorSilencesIt) {
  const std::string token = Token("13800000007");
  auto client = LoggedIn(token, im::kClientPc, "pc");
  ASSERT_TRUE(client);
  const std::int64_t rid = client->SendRequest(im::kTypePing);
  const Json::Value pong = client->WaitForAnswer(rid);
  EXPECT_EQ(pong[im::kKeyType].asString(), im::kTypePing);
  EXPECT_EQ(Code(pong), 200);

  std::string output;
  ASSERT_EQ(service_->Ctl({"silence", "13800000007"}, &output), 0);
  // The command prints how many clients it reached, here the single one logged in.
  EXPECT_EQ(output, "1\n");
  // This ping must stay unanswered. The logout sent after it serves as a marker, so the silence is
  // proven by what comes next and not by waiting for a timeout.
  client->SendRequest(im::kTypePing);
  Json::Value logout(Json::objectValue);
  logout[im::kKeyLogoutType] = 1;
  const std::int64_t logout_rid = client->SendRequest(im::kTypeLogout, logout);
  // Frames are answered in order: the first answer after the silenced ping is the logout's.
  const auto next = client->NextMessage();
  ASSERT_TRUE(next);
  Json::Value frame;
  Json::Reader().parse(*next, frame);
  EXPECT_EQ(frame[im::kKeyType].asString(), im::kTypeLogout) << *next;
  // The request id rules out that this is anything but the answer to the logout sent last.
  EXPECT_EQ(frame[im::kKeyRequestId].asInt64(), logout_rid);
}

TEST_F(ImGatewayTest, TheOperatorRefusesOrDelaysTheNextLogins) {
  const std::string token = Token("13800000008");
  // The last argument is the number of logins to refuse; the third attempt below has to succeed
  // without another command.
  ASSERT_EQ(service_->Ctl({"refuse", "13800000008", "417", "2"}), 0);
  for (int i = 0; i < 2; ++i) {
    auto client = Connect(*service_);
    ASSERT_TRUE(client);
    EXPECT_EQ(Code(client->Login(token, im::kClientPc, "pc")), 417) << i;
  }
  {
    auto client = Connect(*service_);
    ASSERT_TRUE(client);
    EXPECT_EQ(Code(client->Login(token, im::kClientPc, "pc")), 200) << "only the next two";
  }

  ASSERT_EQ(service_->Ctl({"delay", "13800000008", "300"}), 0);
  // Without a count the refusal holds for the next login. Combined with the delay above, it must
  // give a refusal that arrives late.
  ASSERT_EQ(service_->Ctl({"refuse", "13800000008", "503"}), 0);
  auto client = Connect(*service_);
  ASSERT_TRUE(client);
  // The clock starts after the link is open, so only the login is timed. A steady clock is not
  // moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Code(client->Login(token, im::kClientAndroid, "phone")), 503);
  // Only the lower bound is checked, since a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
  EXPECT_TRUE(service_->WaitForOutput("im login refused 503 for 13800000008 type 1"));
}

TEST_F(ImGatewayTest, TheOperatorCutsLinksAndSendsRawFrames) {
  const std::string token = Token("13800000009");
  auto pc = LoggedIn(token, im::kClientPc, "pc");
  auto phone = LoggedIn(token, im::kClientIos, "phone");
  ASSERT_TRUE(pc && phone);
  std::string output;
  ASSERT_EQ(service_->Ctl({"send", "13800000009", "{\"type\":\"hello\"}"}, &output), 0);
  // One client of each type is online, so the raw frame goes out on two links.
  EXPECT_EQ(output, "2\n");
  EXPECT_FALSE(pc->WaitForFrame("hello").isNull());

  ASSERT_EQ(service_->Ctl({"cut", "13800000009"}, &output), 0);
  EXPECT_EQ(output, "2\n");
  // Raw pointers are listed because a std::unique_ptr cannot be copied into the braces.
  for (auto* client : {pc.get(), phone.get()}) {
    const auto end = client->WaitForEnd();
    ASSERT_TRUE(end);
    // Calling rfind with position 0 tests for a prefix: a cut link ends in an error text, where an
    // orderly closing would give a code such as 1000.
    EXPECT_EQ(end->rfind("error:", 0), 0u) << "no closing handshake: " << *end;
  }
  EXPECT_TRUE(service_->WaitForOutput("im link closed 13800000009 type 4 (cut)"));
  // The log line above speaks for the PC link only, so the count is polled until the phone's link
  // is gone as well.
  EXPECT_TRUE(WaitUntil([&] { return service_->OnlineImClients("13800000009") == 0; }));
}

TEST_F(ImGatewayTest, FramesThatMakeNoSenseAreDroppedAndTheLinkServesOn) {
  const std::string token = Token("13800000010");
  auto client = Connect(*service_);
  ASSERT_TRUE(client);
  // The list goes from text that is not JSON, through a missing, numeric or unknown type, to data
  // of the wrong kind and a negative request id. All are sent before any login.
  for (const char* text :
       {"not json", "[1,2,3]", "{}", R"({"type":7})", R"({"type":"mystery","rid":1})",
        R"({"type":"login","rid":2,"data":{"account":5}})",
        R"({"type":"login","rid":3,"data":"x"})", R"({"type":"login","data":{}})",
        R"({"type":"logout","rid":4,"data":{"logout_type":"3"}})", R"({"type":"ping","rid":-1})"}) {
    client->SendText(text);
  }
  // The length is given because the first byte is zero; built from a plain C string, the message
  // would be empty.
  client->SendBinary(std::string("\x00\x01\x02", 3));
  // Frames are answered in order, so the answer to this ping also shows that everything sent
  // before it has been dealt with.
  const Json::Value pong = client->WaitForAnswer(client->SendRequest(im::kTypePing));
  EXPECT_EQ(Code(pong), 200) << "the link is still served";
  EXPECT_EQ(Code(client->Login(token, im::kClientPc, "pc")), 200);
  // Reads the whole log file: the empty braces stand for the end-of-stream iterator.
  const std::string errors = [&] {
    std::ifstream log(service_->data_dir() / "stderr.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
  }();
  EXPECT_NE(errors.find("im dropped a frame"), std::string::npos);

  // An oversized frame ends the link; the service serves others on.
  client->SendText("{\"type\":\"ping\",\"rid\":9,\"pad\":\"" +
                   std::string(im::kMaxFrameBytes, 'x') + "\"}");
  // 1009 is the WebSocket code for a message that is too big. The padding alone is as long as the
  // largest allowed frame, so the JSON around it takes the whole over the limit.
  EXPECT_EQ(client->WaitForEnd(), std::optional<std::string>("1009"));
  EXPECT_TRUE(service_->WaitForOutput("im link closed 13800000010 type 4"));
  EXPECT_EQ(service_->OnlineImClients("13800000010"), 0);
  auto other = Connect(*service_);
  ASSERT_TRUE(other);
  EXPECT_EQ(Code(other->WaitForAnswer(other->SendRequest(im::kTypePing))), 200);
}

TEST_F(ImGatewayTest, AFrameNestedPastAnyMessageOfOursIsDroppedBeforeLogin) {
  // About 2 KB, the first frame of a link nobody logged in on: it ended the service once.
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  auto client = Connect(*service_);
  ASSERT_TRUE(client);
  // 1001 levels is one more than JsonCpp's default limit of 1000, tried both as a whole frame and
  // inside an otherwise proper login. The other two carry 2^64 - 1 and 1e19, which no signed
  // 64-bit integer can hold.
  for (const std::string& text :
       {deep, R"({"type":"login","rid":1,"data":{"account":)" + deep + "}}",
        std::string(R"({"type":"ping","rid":18446744073709551615})"),
        std::string(R"({"type":"ping","rid":2,"code":1e19})")}) {
    client->SendText(text);
  }
  EXPECT_EQ(Code(client->WaitForAnswer(client->SendRequest(im::kTypePing))), 200);
  EXPECT_EQ(Code(client->Login(Token("13800000011"), im::kClientPc, "pc")), 200);
  std::ifstream log(service_->data_dir() / "stderr.log");
  const std::string errors(std::istreambuf_iterator<char>(log), {});
  // The log must name the reasons, which shows that these frames were recognised and dropped and
  // did not just go unanswered.
  EXPECT_NE(errors.find("JSON nested too deep"), std::string::npos);
  EXPECT_NE(errors.find("request id is not a whole number"), std::string::npos);
}

// Numbers the JSON library reads but a signed 64-bit one cannot hold, where the service reads
// a time or an id: each request is refused or answered, and the service serves on.
TEST_F(ImGatewayTest, NumbersPastSigned64BitsInRequestsAreAnsweredAndTheServiceServesOn) {
  auto client = LoggedIn(Token("13800000012"), im::kClientPc, "pc");
  ASSERT_TRUE(client);
  namespace talk = im_talk;
  namespace room = im_room;
  // Counted by hand because these frames go out as raw text: five numbers times four requests use
  // the ids 101 to 120.
  std::int64_t rid = 100;
  // The last is read as a double that is -2^63 exactly: a number like any other.
  for (const char* huge : {"9223372036854775808", "18446744073709551615", "1e19", "1e300",
                           "-9223372036854775809"}) {
    SCOPED_TRACE(huge);
    // The only negative entry is the one that rounds to a value that fits, so its sign is enough
    // to pick it out.
    const bool fits = huge[0] == '-';
    const std::string n = huge;
    // Talk requests are answered with a refusal; a room frame without a usable id is dropped.
    const std::pair<std::string, bool> requests[] = {
        {std::string(talk::kTypeRoam) + "\",\"data\":{\"" + talk::kKeySince + "\":" + n + "}", true},
        {std::string(talk::kTypeReceipt) + "\",\"data\":{\"" + talk::kKeyTalkId +
             "\":\"13800000001\",\"" + talk::kKeyTime + "\":" + n + "}",
         true},
        {std::string(talk::kTypeStored) + "\",\"data\":{\"" + talk::kKeyTimes + "\":[1," + n + "]}", true},
        {std::string(room::kTypeToken) + "\",\"data\":{\"" + room::kKeyRoomId + "\":" + n + "}", false},
    };
    for (const auto& [request, answered] : requests) {
      ++rid;
      // Each request text begins inside the quotes of the type and closes them itself. With a type
      // T and a key K the frame reads {"rid":101,"type":"T","data":{"K":9223372036854775808}}.
      client->SendText("{\"rid\":" + std::to_string(rid) + ",\"type\":\"" + request + "}");
      if (answered) {
        const Json::Value answer = client->WaitForAnswer(rid);
        // Needed before the next check: a missing answer has code 0, which would pass as "not
        // 200".
        ASSERT_FALSE(answer.isNull()) << request;
        if (!fits) EXPECT_NE(Code(answer), 200) << request;
      }
      // A ping after every request ties a service that stopped answering to the request that
      // caused it.
      ASSERT_EQ(Code(client->WaitForAnswer(client->SendRequest(im::kTypePing))), 200) << request;
    }
  }
  EXPECT_EQ(Code(client->WaitForAnswer(client->SendRequest(im::kTypePing))), 200);
}

TEST_F(ImGatewayTest, TheOperatorsMistakesAreRefused) {
  std::string output;
  // A command the service understood but refused exits with 1 and explains itself in the output;
  // help exits with 0.
  EXPECT_EQ(service_->Ctl({"cut", "13899999999"}, &output), 1);
  EXPECT_NE(output.find("no account"), std::string::npos) << output;
  EXPECT_EQ(service_->Ctl({"launch"}, &output), 1);
  EXPECT_NE(output.find("unknown command"), std::string::npos) << output;
  EXPECT_EQ(service_->Ctl({"refuse", "13800000001"}, &output), 1);
  EXPECT_NE(output.find("usage: refuse ACCOUNT CODE [COUNT]"), std::string::npos) << output;
  EXPECT_EQ(service_->Ctl({"refuse", "13800000001", "abc"}, &output), 1);
  EXPECT_EQ(service_->Ctl({"help"}, &output), 0);
  EXPECT_NE(output.find("silence ACCOUNT"), std::string::npos) << output;
}

// Tests send the operator's commands from their own process; `talvo-service ctl` must answer
// exactly as that does, down to its exit code and text, also once the service is gone.
TEST(ImGatewayLifeTest, TheCommandLineAnswersAsTheCommandsSentFromTheTestDo) {
  // Runs a service of its own because the test stops it halfway, which would take a shared one
  // away from other tests.
  ServiceFixture service;
  ASSERT_TRUE(service.Start()) << service.error();
  // Every command runs twice, once each way, so none of them may change what the next run answers:
  // the cut names an account that does not exist. Successes and refusals are both included to
  // compare both exit codes.
  const std::vector<std::vector<std::string>> commands = {
      {"clients", "13800000001"}, {"help"}, {"cut", "13899999999"}, {"launch"}};
  for (const auto& command : commands) {
    std::string sent, printed;
    const int sent_code = service.Ctl(command, &sent);
    EXPECT_EQ(service.CtlProgram(command, &printed), sent_code) << command[0];
    EXPECT_EQ(printed, sent) << command[0];
  }
  ASSERT_EQ(service.Stop(), 0);
  std::string sent, printed;
  // Exit code 2 means that no service was reached, as opposed to 1 for a command that a service
  // refused.
  EXPECT_EQ(service.Ctl({"help"}, &sent), 2);
  EXPECT_EQ(service.CtlProgram({"help"}, &printed), 2);
  EXPECT_EQ(printed, sent);
  EXPECT_NE(printed.find("talvo-service ctl: no service at "), std::string::npos) << printed;
}

TEST(ImGatewayLifeTest, SigtermClosesEveryLinkBeforeTheExitAndARestartTakesTheSameTokens) {
  // This test stands outside the suite fixture, so libcurl is initialised here before the HTTP
  // client below uses it.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Declared before both services, so it is destroyed after them and the directory outlasts each
  // process that writes to it.
  ScopedTempDir data;
  ServiceFixture first(data.path());
  ASSERT_TRUE(first.Start()) << first.error();
  std::string token;
  {
    // The HTTP client lives only in this block, so it is gone before the service it refers to is
    // stopped; the token is kept outside.
    SignedClient http(first, std::string(talvo::service::protocol::kAppSigningKey));
    token = http.SessionToken("13800000011");
  }
  ASSERT_FALSE(token.empty());
  auto pc = Connect(first);
  auto phone = Connect(first);
  ASSERT_TRUE(pc && phone);
  ASSERT_EQ(Code(pc->Login(token, im::kClientPc, "pc")), 200);
  ASSERT_EQ(Code(phone->Login(token, im::kClientAndroid, "phone")), 200);

  EXPECT_EQ(first.Stop(), 0);
  // Read after the process has ended, so the close frame must have been sent before the exit. 1001
  // is the WebSocket code for an endpoint that is going away.
  EXPECT_EQ(pc->WaitForEnd(), std::optional<std::string>("1001"))
      << "a closing handshake, going away";
  EXPECT_EQ(phone->WaitForEnd(), std::optional<std::string>("1001"));
  const std::string output = first.Output();
  const auto closed = output.find("im link closed 13800000011 type 4 (closed by the service)");
  ASSERT_NE(closed, std::string::npos) << output;
  // Compares positions in the output: the links must be logged as closed before the service
  // reports that it has stopped.
  EXPECT_LT(closed, output.find("talvo-service: stopped"));

  // The second service gets the same data directory and port. Its login uses the token issued by
  // the first, with no new HTTPS login, so the session must have been kept on disk.
  ServiceFixture second(data.path(), first.port());
  ASSERT_TRUE(second.Start()) << second.error();
  auto again = Connect(second);
  ASSERT_TRUE(again);
  EXPECT_EQ(Code(again->Login(token, im::kClientPc, "pc")), 200) << "tokens outlive the process";
  EXPECT_EQ(second.Stop(), 0);
}

}  // namespace
}  // namespace talvo_test
