// Routing, the signature gate in front of every API path and the envelopes around replies.
#include <gtest/gtest.h>

#include "service/auth.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/router.h"

namespace talvo::service {
namespace {

namespace p = protocol;

HttpRequest Signed(std::string path, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.target = std::move(path);
  request.body = std::move(body);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"},
                     {"X-Client-Time", "1700000000000"}, {"X-AccessToken", "null"}};
  request.headers["X-Authorization"] = Md5Hex(RequestDigestText(request, p::kAppSigningKey));
  return request;
}

Json::Value Answer(const HttpResponse& response) {
  EXPECT_EQ(response.status, 200);
  return ParseJson(response.body).value_or(Json::Value());
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router_.AddJson("/v1/echo", [this](const ApiCall& call) {
      seen_ = call.params;
      return Reply::Ok(call.params);
    });
    router_.AddJsonPrefix("/room/api/v1/info/", [](const ApiCall& call) {
      return Reply::Ok(Json::Value(call.path_tail));
    });
    router_.AddLegacyMethod("SearchRuzerazo", [](const ApiCall& call) {
      return Reply::Ok(Json::Value(TextParam(call.params, "room_no")));
    });
    router_.AddRaw("/static/", [](const HttpRequest&) {
      return HttpResponse{200, "image/png", "png"};
    });
  }

  Router router_;
  Json::Value seen_;
};

TEST_F(RouterTest, SignedRequestReachesItsEndpointInTheMainEnvelope) {
  auto answer = Answer(router_.Handle(Signed("/v1/echo", R"({"token":"t","n":3})")));
  EXPECT_EQ(answer["code"].asString(), "8000");
  EXPECT_EQ(answer["msg"].asString(), "");
  EXPECT_EQ(answer["result"]["n"].asInt(), 3);

  // "null" (no parameters) and an empty body both arrive as an empty object.
  for (const char* body : {"null", ""}) {
    router_.Handle(Signed("/v1/echo", body));
    EXPECT_TRUE(seen_.isObject() && seen_.empty()) << body;
  }
}

TEST_F(RouterTest, RoomPathsAnswerTheRoomEnvelopeAndGetTheirTail) {
  auto answer = Answer(router_.Handle(Signed("/room/api/v1/info/5000000001", "")));
  EXPECT_EQ(answer["mcode"].asString(), "200");
  EXPECT_EQ(answer["data"].asString(), "5000000001");
  EXPECT_FALSE(answer.isMember("code"));
}

TEST_F(RouterTest, PathTailArrivesPercentDecoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"a%2Fb%20c", "a/b c"}, {"%e7%83%ad", "热"}, {"100%", "100%"}, {"%zz1", "%zz1"}, {"%4", "%4"},
  };
  for (const auto& [tail, decoded] : cases) {
    auto answer = Answer(router_.Handle(Signed(std::string("/room/api/v1/info/") + tail, "")));
    EXPECT_EQ(answer["data"].asString(), decoded) << tail;
  }
}

TEST_F(RouterTest, RefusalsUseTheEnvelopeOfThePath) {
  struct Case {
    HttpRequest request;
    const char* code_key;
    std::string_view code;
  };
  HttpRequest unsigned_main = Signed("/v1/echo", "{}");
  unsigned_main.headers["X-AccessToken"] = "changed";
  HttpRequest unsigned_room = Signed("/room/api/v1/speak/command", "{}");
  unsigned_room.headers.erase("X-Authorization");
  const Case cases[] = {
      {unsigned_main, "code", p::kCodeSignatureRefused},
      {unsigned_room, "mcode", p::kCodeSignatureRefused},
      {Signed("/v1/echo", "[1,2]"), "code", p::kCodeBadRequest},
      {Signed("/v1/echo", "{token:"), "code", p::kCodeBadRequest},
      {Signed("/v1/ruzerazo/leave", "{}"), "code", p::kCodeNotAvailable},
      {Signed("/room/api/v1/speak/command", "{}"), "mcode", p::kCodeNotAvailable},
  };
  for (const auto& c : cases) {
    auto answer = Answer(router_.Handle(c.request));
    EXPECT_EQ(answer[c.code_key].asString(), c.code) << c.request.target;
    EXPECT_FALSE(answer["msg"].asString().empty());
    EXPECT_FALSE(answer.isMember("result") || answer.isMember("data"));
  }
}

std::string LegacyBody(const std::string& request_field) {
  LegacyForm form = {{"method", "SearchRuzerazo"}, {"platform", "windows"},
                     {"screen", ""}, {"request", request_field}};
  form["signature"] = LegacySignature(form, p::kLegacySigningSecret);
  std::string body;
  for (const auto& [key, value] : form) body += key + "=" + value + "&";
  body.pop_back();
  return body;
}

TEST_F(RouterTest, LegacyFormIsCheckedDecodedAndDispatchedByMethod) {
  HttpRequest request;
  request.method = "POST";
  request.target = std::string(p::kLegacyPath);
  request.body = LegacyBody("eyJyb29tX25vIjoiODAwMSJ9");  // {"room_no":"8001"}
  auto answer = Answer(router_.Handle(request));
  EXPECT_EQ(answer["code"].asString(), "8000");
  EXPECT_EQ(answer["result"].asString(), "8001");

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
  request.target = "/static/avatar/1.png?imageView2/0/w/40/h/40";
  EXPECT_EQ(router_.Handle(request).content_type, "image/png");
}

}  // namespace
}  // namespace talvo::service
