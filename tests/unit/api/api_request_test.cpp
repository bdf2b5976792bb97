// The request record's body and log text.
#include <gtest/gtest.h>

#include "api/api_request.h"

namespace {

TEST(ApiRequestTest, BodyIsCompactJsonOrderedByKey) {
  ApiRequest request("/room/api/v1/speak/command");
  request.AddParam("token", "t");
  request.AddParam("roomId", "42");
  request.AddParam("cmd", "02");
  // The parameters were added as token, roomId, cmd but come out sorted, so the body does not
  // depend on the order of the calls.
  EXPECT_EQ(request.GetBody(), R"({"cmd":"02","roomId":"42","token":"t"})");
}

TEST(ApiRequestTest, NoParametersGiveNull) { EXPECT_EQ(ApiRequest("/x").GetBody(), "null"); }

TEST(ApiRequestTest, ValuesKeepTheirKindsAndALaterAddReplaces) {
  ApiRequest request;
  request.AddParam("type", "hot");
  request.AddIntParam("pageNo", 0);
  // Replaces "hot" under the same key, whereas the two `AppendParam` calls below build one array
  // in call order.
  request.AddParam("type", "collect");
  request.AppendParam("to_token_array", "a");
  request.AppendParam("to_token_array", "b");
  request.AddParam("city_name", "全国");
  EXPECT_EQ(request.GetBody(),
            R"({"city_name":"全国","pageNo":0,"to_token_array":["a","b"],"type":"collect"})");
}

TEST(ApiRequestTest, ExplicitBodyWins) {
  ApiRequest request;
  request.AddParam("a", "b");
  request.body = "raw";
  // The parameter is not merged in: a non-empty `body` is sent as it stands.
  EXPECT_EQ(request.GetBody(), "raw");
}

TEST(ApiRequestTest, LogBodyMasksSecretValuesAndKeepsTheirNames) {
  ApiRequest request;
  request.AddParam("mobile", "13800000000");
  request.AddParam("password", "e14fcd72fc01736928c70c08a0328de5");
  request.AddParam("token", "session-token");
  request.AppendParam("to_token_array", "a");
  request.AddIntParam("pageNo", 2);
  // Masking works by field name: `mobile` and `pageNo` stay readable, and each array element is
  // masked on its own, so the log still shows how many there were.
  EXPECT_EQ(request.GetLogBody(),
            R"({"mobile":"13800000000","pageNo":2,"password":"******","to_token_array":["******"],)"
            R"("token":"******"})");
  // Building the log text must leave the request itself unchanged, or the masks would be sent.
  EXPECT_EQ(request.GetBody(),
            R"({"mobile":"13800000000","pageNo":2,"password":"e10adc3949ba59abbe56e057f20f883e",)"
            R"("to_token_array":["a"],"token":"session-token"})");
  EXPECT_EQ(ApiRequest().GetLogBody(), "null");
}

TEST(ApiRequestTest, ExplicitBodyIsMaskedAsJsonOrElseAsAForm) {
  ApiRequest json;
  json.body = R"({"code":"1234","mobile":"138"})";
  EXPECT_EQ(json.GetLogBody(), R"({"code":"******","mobile":"138"})");
  ApiRequest form;
  // Not valid JSON, so it is split into name=value pairs and only the value of `verifyCode` is
  // replaced.
  form.body = "mobile=138&verifyCode=99";
  EXPECT_EQ(form.GetLogBody(), "mobile=138&verifyCode=******");
}

}  // namespace
