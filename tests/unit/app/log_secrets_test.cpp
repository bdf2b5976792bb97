// What the log shows of secret fields: the name stays, the value goes.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>

#include "app/log/log_secrets.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
  return value;
}

std::string Write(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

TEST(LogSecretsTest, FieldsThatGrantAccessAreSecretAndOthersAreNot) {
  for (const char* name :
       {"token", "authToken", "accessToken", "access_token", "fromToken", "toToken", "host_token",
        "hostToken", "to_token", "to_token_array", "to_user_token", "user_token", "userToken",
        "presideToken", "operateUserToken", "relationToken", "TOKEN", "fromUser", "toUser",
        "password", "oldPassword", "newPassword", "payPassword", "code", "verifyCode",
        "signature", "X-Amz-Signature"}) {
    EXPECT_TRUE(IsSecretFieldName(name)) << name;
  }
  for (const char* name : {"mobile", "room_id", "roomId", "cmd", "nationCode", "bizType", "keys",
                           "udid", "type", "content", "codec", "user", ""}) {
    EXPECT_FALSE(IsSecretFieldName(name)) << name;
  }
}

TEST(LogSecretsTest, JsonKeepsEveryNameAndShapeAndMasksSecretValuesAtAnyDepth) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"mobile":"138","password":"e10a"})", R"({"mobile":"138","password":"******"})"},
      {R"({"code":"1234","mobile":"138"})", R"({"code":"******","mobile":"138"})"},
      {R"({"pageNo":1,"token":"t"})", R"({"pageNo":1,"token":"******"})"},
      {R"({"to_token_array":["a","b"],"n":2})", R"({"n":2,"to_token_array":["******","******"]})"},
      {R"({"data":{"relationToken":"u","seat":3},"list":[{"token":"x"}]})",
       R"({"data":{"relationToken":"******","seat":3},"list":[{"token":"******"}]})"},
      {R"({"token":{"a":"x","b":[1]}})", R"({"token":{"a":"******","b":["******"]}})"},
      {R"({"token":""})", R"({"token":"******"})"},
      {"null", "null"},
      {R"(["a",{"code":7}])", R"(["a",{"code":"******"}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Json::Value value = Parse(c.in);
    MaskSecretMembers(value);
    EXPECT_EQ(Write(value), c.out);
  }
}

TEST(LogSecretsTest, FormsMaskSecretValuesOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a=1&token=xyz&b=2", "a=1&token=******&b=2"},
      {"to%6Ben=xyz&t+oken=1", "to%6Ben=******&t+oken=1"},  // names compare decoded
      {"token&code=&x", "token&code=******&x"},
      {"&&password=a=b&", "&&password=******&"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecretsInForm(c.in), c.out) << c.in;
}

TEST(LogSecretsTest, UrlsMaskSecretValuesInTheirQueryAndFragment) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://h/p?room=1&access_token=xyz", "https://h/p?room=1&access_token=******"},
      {"https://h/p?token=xyz#frag", "https://h/p?token=******#frag"},
      {"https://h/cb#access_token=xyz&state=s", "https://h/cb#access_token=******&state=s"},
      {"https://h/p/token=xyz", "https://h/p/token=xyz"},  // a path is not a query
      {"https://h/a.png", "https://h/a.png"},
      {"https://h/p?", "https://h/p?"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecretsInUrl(c.in), c.out) << c.in;
}

}  // namespace
