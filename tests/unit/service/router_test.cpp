// Routing by host and path, the signature gate in front of every API path and the envelopes
// around replies.
#include <cstdint>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "service/auth.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/router.h"

namespace talvo::service {
namespace {

namespace p = protocol;

// Held as std::string because Signed takes its host by that type and the host table at the end
// stores the same values.
const std::string kContent(p::kContentHost);
const std::string kTrade(p::kTradeHost);
const std::string kRoom(p::kRoomHost);

// The service's clock in these tests, and the time requests are signed with.
constexpr std::int64_t kNowMs = 1700000000000;

// Builds a POST that passes the signature gate: host, target, body and headers are filled in
// first, then signed. Tests that want a signature failure change the request after this returns,
// while tests of a bad time pass it in as client_time, so that the signature still matches and the
// time alone is judged.
HttpRequest Signed(std::string host, std::string path, std::string body,
                   std::string client_time = std::to_string(kNowMs)) {
  HttpRequest request;
  request.method = "POST";
  request.host = std::move(host);
  request.target = std::move(path);
  request.body = std::move(body);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"},
                     {"X-Client-Time", client_time}, {"X-AccessToken", "null"}};
  // Must stay the last step, because the digest text is taken from the request as it stands here.
  // Changing the token or the time afterwards makes the signature fail, which the refusal tests
  // rely on.
  request.headers["X-Authorization"] = Md5Hex(RequestDigestText(request, p::kAppSigningKey));
  return request;
}

// API refusals travel inside a 200 reply, so the status is checked here for accepted and refused
// calls alike. A body that does not parse becomes a null value whose members read as empty
// strings, so the caller's own expectation fails instead of the test crashing.
Json::Value Answer(const HttpResponse& response) {
  EXPECT_EQ(response.status, 200);
  return ParseJson(response.body).value_or(Json::Value());
}

// GoogleTest builds a new fixture for each test, so the routes and seen_ do not carry over from
// one test to the next.
class RouterTest : public ::testing::Test {
 protected:
  // Laid out as the service lays out its hosts: exact paths, a prefix route, and each API's
  // area answered "not available" where no endpoint is.
  void SetUp() override {
    // Gives a failure reply and not a 404, which lets the tests tell an API area without an
    // endpoint from a path the host does not serve.
    const auto pending = [](const ApiCall&) {
      return Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable);
    };
    // Keeps the parameters for the test and also echoes them, so both what the endpoint received
    // and what the envelope carries can be checked.
    router_.AddJson(kContent, "/v1/echo", [this](const ApiCall& call) {
      seen_ = call.params;
      return Reply::Ok(call.params);
    });
    // The prefix also covers /v1/echo on the same host; the tests expect the exact path above to
    // win.
    router_.AddJsonPrefix(kContent, "/v1/", pending);
    router_.AddJson(kTrade, "/v1/account", [](const ApiCall&) { return Reply::Ok(); });
    router_.AddJsonPrefix(kRoom, "/room/api/v1/info/", [](const ApiCall& call) {
      return Reply::Ok(Json::Value(call.path_tail));
    });
    router_.AddJsonPrefix(kRoom, p::kRoomApiPrefix, pending);
    router_.AddLegacyMethod(p::kLegacyHost, "SearchRuzerazo", [](const ApiCall& call) {
      return Reply::Ok(Json::Value(TextParam(call.params, "room_no")));
    });
    // A raw handler gets the request itself and sets status, content type and body, so its reply
    // has no envelope.
    router_.AddRaw(p::kImageHost, "/static/", [](const HttpRequest&) {
      return HttpResponse{200, "image/png", "png"};
    });
  }

  // The clock stands still, so a request signed with the default time is exactly 0 ms old. The
  // time test moves the signed time, not the clock.
  Router router_{[] { return kNowMs; }};
  Json::Value seen_;
};

TEST_F(RouterTest, SignedRequestReachesItsEndpointInTheMainEnvelope) {
  auto answer = Answer(router_.Handle(Signed(kContent, "/v1/echo", R"({"token":"t","n":3})")));
  EXPECT_EQ(answer["code"].asString(), "8000");
  EXPECT_EQ(answer["msg"].asString(), "");
  EXPECT_EQ(answer["result"]["n"].asInt(), 3);

  // "null" (no parameters) and an empty body both arrive as an empty object.
  for (const char* body : {"null", ""}) {
    // The first request left token and n in seen_, so an empty object after "null" shows that the
    // endpoint ran again and replaced them.
    router_.Handle(Signed(kContent, "/v1/echo", body));
    EXPECT_TRUE(seen_.isObject() && seen_.empty()) << body;
  }
}

TEST_F(RouterTest, RoomPathsAnswerTheRoomEnvelopeAndGetTheirTail) {
  auto answer = Answer(router_.Handle(Signed(kRoom, "/room/api/v1/info/5000000001", "")));
  EXPECT_EQ(answer["mcode"].asString(), "200");
  EXPECT_EQ(answer["data"].asString(), "5000000001");
  // Asked with isMember because operator[] on a non-const Json::Value adds a missing key.
  EXPECT_FALSE(answer.isMember("code"));
}

TEST_F(RouterTest, PathTailArrivesPercentDecoded) {
  // An escaped slash becomes part of the tail and does not split the path. An escape without two
  // hex digits stays as written: "100%" has none, "%zz1" has no hex digits and "%4" has just one.
  const std::pair<const char*, const char*> cases[] = {
      {"a%2Fb%20c", "a/b c"}, {"%e7%83%ad", "热"}, {"100%", "100%"}, {"%zz1", "%zz1"}, {"%4", "%4"},
  };
  for (const auto& [tail, decoded] : cases) {
    const std::string target = std::string("/room/api/v1/info/") + tail;
    auto answer = Answer(router_.Handle(Signed(kRoom, target, "")));
    EXPECT_EQ(answer["data"].asString(), decoded) << tail;
  }
}

TEST_F(RouterTest, RefusalsUseTheEnvelopeOfThePath) {
  struct Case {
    HttpRequest request;
    const char* code_key;
    std::string_view code;
  };
  // Signed correctly first and then altered, so the signature is the one thing wrong with it.
  HttpRequest unsigned_main = Signed(kContent, "/v1/echo", "{}");
  unsigned_main.headers["X-AccessToken"] = "changed";
  HttpRequest unsigned_room = Signed(kRoom, "/room/api/v1/speak/command", "{}");
  unsigned_room.headers.erase("X-Authorization");
  // The bad bodies are signed as they are, so they pass the gate and fail on their content: an
  // array is valid JSON but not an object of parameters, and "{token:" does not parse.
  const Case cases[] = {
      {unsigned_main, "code", p::kCodeSignatureRefused},
      {unsigned_room, "mcode", p::kCodeSignatureRefused},
      {Signed(kContent, "/v1/echo", "[1,2]"), "code", p::kCodeBadRequest},
      {Signed(kContent, "/v1/echo", "{token:"), "code", p::kCodeBadRequest},
      {Signed(kContent, "/v1/ruzerazo/leave", "{}"), "code", p::kCodeNotAvailable},
      {Signed(kRoom, "/room/api/v1/speak/command", "{}"), "mcode", p::kCodeNotAvailable},
  };
  for (const auto& c : cases) {
    auto answer = Answer(router_.Handle(c.request));
    EXPECT_EQ(answer[c.code_key].asString(), c.code) << c.request.target;
    EXPECT_FALSE(answer["msg"].asString().empty());
    EXPECT_FALSE(answer.isMember("result") || answer.isMember("data"));
  }
}

// A signed time further than ten minutes either way, or none, is refused after the signature
// check (so a forged time is a signature failure), in the envelope of the path.
TEST_F(RouterTest, SignedTimesTenMinutesAwayOrMissingAreRefused) {
  constexpr std::int64_t kTenMinutes = 10 * 60 * 1000;
  // The limit is inclusive: 1700000000000 - 600000 = 1699999400000 is still fresh, and one second
  // earlier is stale. Text that is empty, has a fraction or is too long for 64 bits gets the same
  // stale answer as a time that is merely too old.
  const struct {
    std::string time;
    bool fresh;
  } cases[] = {
      {std::to_string(kNowMs), true},
      {std::to_string(kNowMs - kTenMinutes), true},
      {std::to_string(kNowMs + kTenMinutes), true},
      {std::to_string(kNowMs - kTenMinutes - 1000), false},
      {std::to_string(kNowMs + kTenMinutes + 1000), false},
      {"1577836800000", false},  // 2020-01-01, sent again and again
      {"4102444800000", false},  // 2100-01-01
      {"", false},
      {"-1700000000000", false},
      {"1700000000000.0", false},
      {"99999999999999999999999", false},
  };
  for (const auto& c : cases) {
    for (const auto& [host, path, key] :
         {std::tuple{kContent, "/v1/echo", "code"},
          std::tuple{kRoom, "/room/api/v1/info/1", "mcode"}}) {
      auto answer = Answer(router_.Handle(Signed(host, path, "{}", c.time)));
      if (c.fresh) {
        EXPECT_EQ(answer[key].asString(), key == std::string("code") ? "8000" : "200") << c.time;
      } else {
        EXPECT_EQ(answer[key].asString(), p::kCodeStaleRequest) << c.time << " " << path;
        EXPECT_EQ(answer["msg"].asString(), p::kMsgStaleRequest);
      }
    }
  }
  // A time changed after signing is a signature failure, whatever the time.
  HttpRequest changed = Signed(kContent, "/v1/echo", "{}");
  // This time would be stale as well, so getting the signature code shows which of the two checks
  // comes first.
  changed.headers["X-Client-Time"] = "1577836800000";
  EXPECT_EQ(Answer(router_.Handle(changed))["code"].asString(), p::kCodeSignatureRefused);
}

std::string LegacyBody(const std::string& request_field) {
  LegacyForm form = {{"method", "SearchRuzerazo"}, {"platform", "windows"},
                     {"screen", ""}, {"request", request_field}};
  // Computed from the four fields before the signature is added, so it does not cover itself.
  form["signature"] = LegacySignature(form, p::kLegacySigningSecret);
  std::string body;
  for (const auto& [key, value] : form) body += key + "=" + value + "&";
  body.pop_back();
  return body;
}

TEST_F(RouterTest, LegacyFormIsCheckedDecodedAndDispatchedByMethod) {
  HttpRequest request;
  request.method = "POST";
  request.host = std::string(p::kLegacyHost);
  request.target = std::string(p::kLegacyPath);
  request.body = LegacyBody("eyJyb29tX25vIjoiODAwMSJ9");  // {"room_no":"8001"}
  auto answer = Answer(router_.Handle(request));
  EXPECT_EQ(answer["code"].asString(), "8000");
  EXPECT_EQ(answer["result"].asString(), "8001");

  // The signature covers the text as sent, so this form passes that check and fails at the
  // decoding.
  request.body = LegacyBody("not*base64");
  EXPECT_EQ(Answer(router_.Handle(request))["code"].asString(), p::kCodeBadRequest);
  request.body = LegacyBody("eyJyb29tX25vIjoiODAwMSJ9") + "0";  // signature no longer matches
  EXPECT_EQ(Answer(router_.Handle(request))["code"].asString(), p::kCodeSignatureRefused);
  request.body = "method=SearchRuzerazo";
  EXPECT_EQ(Answer(router_.Handle(request))["code"].asString(), p::kCodeSignatureRefused);
}

TEST_F(RouterTest, RawPathsNeedNoSignature) {
  HttpRequest request;
  request.method = "GET";
  request.host = std::string(p::kImageHost);
  // No headers are set, and the query after the question mark must not keep the prefix from
  // matching.
  request.target = "/static/avatar/1.png?imageView2/0/w/40/h/40";
  EXPECT_EQ(router_.Handle(request).content_type, "image/png");
}

TEST_F(RouterTest, EachPathIsAnsweredOnItsOwnHostOnly) {
  struct Case {
    std::string host;
    const char* target;
    int status;              // 404: the host does not serve the path
    const char* code_key;    // for an API answer: its envelope's code
    std::string_view code;
  };
  const std::string legacy(p::kLegacyHost);
  const std::string image(p::kImageHost);
  // The mixed-case host must reach the same endpoint as the content host. The text of /v1/account
  // falls under the content host's /v1/ prefix, yet it expects 404 there because the trade host
  // owns that exact path, whereas the unclaimed /v1/not/yet gets the "not available" answer.
  const Case cases[] = {
      {kContent, "/v1/echo", 200, "code", p::kCodeOk},
      {"API.Talvo.Example", "/v1/echo", 200, "code", p::kCodeOk},
      {kTrade, "/v1/echo", 404, nullptr, {}},
      {std::string(p::kPassportHost), "/v1/echo", 404, nullptr, {}},
      {"localhost", "/v1/echo", 404, nullptr, {}},
      {"", "/v1/echo", 404, nullptr, {}},
      // An exact path of one host is not part of another host's area below a prefix.
      {kTrade, "/v1/account", 200, "code", p::kCodeOk},
      {kContent, "/v1/account", 404, nullptr, {}},
      {kContent, "/v1/not/yet", 200, "code", p::kCodeNotAvailable},
      {kTrade, "/v1/not/yet", 404, nullptr, {}},
      {kRoom, "/room/api/v1/info/7", 200, "mcode", p::kRoomCodeOk},
      {kRoom, "/room/api/v1/speak/command", 200, "mcode", p::kCodeNotAvailable},
      {kContent, "/room/api/v1/info/7", 404, nullptr, {}},
      {kContent, "/room/api/v1/speak/command", 404, nullptr, {}},
      // Unsigned as a form, so the legacy API refuses it once it is on its host.
      {legacy, "/api/index", 200, "code", p::kCodeSignatureRefused},
      {kContent, "/api/index", 404, nullptr, {}},
      {image, "/static/a.png", 200, nullptr, {}},
      {kContent, "/static/a.png", 404, nullptr, {}},
      {image, "/v1/echo", 404, nullptr, {}},
      {kContent, "/", 404, nullptr, {}},
      {kContent, "/nothing", 404, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + c.target);
    // Requests are signed even where 404 is expected, so a missing signature cannot be what
    // decides the status.
    const HttpResponse response = router_.Handle(Signed(c.host, c.target, "{}"));
    EXPECT_EQ(response.status, c.status);
    // Null for 404s and raw replies, which have no envelope to look into.
    if (c.code_key) {
      EXPECT_EQ(ParseJson(response.body).value_or(Json::Value())[c.code_key].asString(), c.code);
    }
  }
}

}  // namespace
}  // namespace talvo::service
