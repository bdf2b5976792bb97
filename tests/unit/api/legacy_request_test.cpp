// The legacy form: its fields, Base64 request, signature and SHA-1.
#include <gtest/gtest.h>

#include <regex>

#include "api/legacy_request.h"
#include "api/sha1.h"
#include "app/text_util.h"
#include "login/context/app_context.h"
#include "platform/base/digest.h"
#include "platform/base/encoding_util.h"

namespace {

// Checks the form that LegacyRequest builds, signs and encodes. The tests fill parameters or the
// form directly, then compare BuildBody and Sign with fixed patterns, a known SHA-1 input or a
// second call. Account tokens come from the AppContext singleton, so they must be set before the
// body is built.
TEST(LegacyRequestTest, SearchBodyHasItsFieldsInKeyOrder) {
  AccountInfo account;
  account.token = "tok";
  account.accessToken = "acc";
  AppContext::GetInstance()->SetAccountInfo(account);
  LegacyRequest request("SearchRuzerazo");
  request.AddParam("room_no", "10086");
  const std::string body = request.BuildBody();
  // The singleton outlives this test, so it is reset before the first ASSERT, which could return
  // early and leave the tokens behind.
  AppContext::GetInstance()->SetAccountInfo(AccountInfo());

  const std::regex form(
      "device_model=TWljcm9zb2Z0&method=SearchRuzerazo&platform=windows&request=([A-Za-z0-9+/=]+)"
      "&screen=&signature=([0-9a-f]{40})&soft_version=80&sys_version=[^&]*&timespan=[0-9]+");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(body, match, form)) << body;

  const auto json = nbase::Base64Decode(match[1].str());
  ASSERT_TRUE(json.has_value());
  const std::regex params(
      R"(\{"access_token":"acc","bundleid":"com.harvonix.pelipo","market_channel":"qelm",)"
      R"("pagesize":"200","platform":"windows","room_no":"10086","token":"tok",)"
      R"("udid":"[0-9a-f-]{36}","v_num":"80"\})");
  EXPECT_TRUE(std::regex_match(*json, params)) << *json;
  // Sign runs again on the form BuildBody left behind, so a stored signature must not feed into
  // the next one.
  EXPECT_EQ(match[2].str(), request.Sign());
}

TEST(LegacyRequestTest, SignatureIsTheSha1OfTheSortedDistinctValuesAndTheSecret) {
  LegacyRequest request("M");
  // The distinct values sort to "", a, b: the empty one adds nothing and the second a is dropped,
  // so the hashed text ends in "ab".
  request.form = {{"method", "b"}, {"platform", "a"}, {"screen", ""}, {"timespan", "a"}};
  EXPECT_EQ(request.Sign(), Sha1Hex("5d9a3c7e1f2b8046a7e3c9d15b0f6284ab"));

  // Exchanging two values, or repeating one, changes nothing.
  LegacyRequest swapped("M");
  swapped.form = {{"method", "a"}, {"platform", "b"}, {"screen", ""}, {"timespan", "b"}};
  EXPECT_EQ(swapped.Sign(), request.Sign());
}

TEST(LegacyRequestTest, BuildingTwiceSignsTheSameForm) {
  LegacyRequest request("GetEmojiGameResult");
  request.AddParam("emoji_id", "3");
  const std::string first = request.BuildBody();
  EXPECT_EQ(request.BuildBody(), first);
}

TEST(LegacyRequestTest, Base64KeepsPlusAndSlashUnescaped) {
  LegacyRequest request("GetDiamondRedPacket");
  // Every 3-byte group of "~~~" encodes as "fn5+", wherever the run starts.
  request.AddParam("packet_id", "~~~~~~~~~");
  const std::string body = request.BuildBody();
  // BuildBody leaves the encoded value in the form, so it can be compared with the body text.
  const std::string encoded = request.form["request"];
  EXPECT_NE(encoded.find_first_of("+/"), std::string::npos) << encoded;
  EXPECT_NE(body.find("request=" + encoded + "&"), std::string::npos);
}

}  // namespace
