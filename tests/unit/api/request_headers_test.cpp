// The signed header set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "api/request_headers.h"
#include "api/user_token.h"
#include "app/config/settings.h"
#include "app/text_util.h"
#include "login/context/app_context.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

// Keeps the order and any repeats, so comparing the result checks the sequence and not just which
// names occur.
std::vector<std::string> Names(const std::vector<HeaderField>& headers) {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

TEST(RequestHeadersTest, FifteenHeadersInTheirOrderWithTheDigestOverTheFirstThirteen) {
  const auto headers = BuildRequestHeaders("udid-1", "1700000000000", "null");
  EXPECT_EQ(Names(headers),
            (std::vector<std::string>{"Content-Type", "X-Requested-With", "X-Vnum", "X-Channel",
                                      "X-Device", "X-Udid", "X-Client-Time", "X-Pub-Key",
                                      "X-Signature", "X-BundleId", "X-SoftVersion",
                                      "X-AccessToken", "X-AppKey", "X-Authorization",
                                      "X-Equipment"}));
  // The digest text is compact JSON in header order, without spaces or sorting. The missing token
  // appears as the quoted string "null", not as a JSON null.
  const std::string expected_text =
      R"({"Content-Type":"application/json; charset=utf-8","X-Requested-With":"XMLHttpRequest",)"
      R"("X-Vnum":"4.0.1","X-Channel":"qelm","X-Device":"Windows","X-Udid":"udid-1",)"
      R"("X-Client-Time":"1700000000000","X-Pub-Key":"PHP","X-Signature":"PHP",)"
      R"("X-BundleId":"pc.kestrune.talvo","X-SoftVersion":"87","X-AccessToken":"null",)"
      R"("X-AppKey":"Tv7kQ2xR"})";
  // Indexes 0 to 12 go into the digest. The digest itself sits at 13 and cannot cover itself, and
  // X-Equipment at 14 is left out too.
  EXPECT_EQ(BuildDigestText({headers.begin(), headers.begin() + 13}), expected_text);
  // Hashes the literal rather than the output of BuildDigestText, so a wrong text cannot agree
  // with itself.
  EXPECT_EQ(headers[13].second, GetMd5(expected_text));
  EXPECT_EQ(headers[14].second, "Microsoft");
}

// Each call changes one argument against the same base. The last repeats the base arguments, which
// shows that the differences come from the arguments and not from something that varies between
// calls.
TEST(RequestHeadersTest, DigestFollowsEveryValueItCovers) {
  const std::string base = BuildRequestHeaders("u", "1000", "null")[13].second;
  EXPECT_NE(BuildRequestHeaders("v", "1000", "null")[13].second, base);
  EXPECT_NE(BuildRequestHeaders("u", "2000", "null")[13].second, base);
  EXPECT_NE(BuildRequestHeaders("u", "1000", "tok")[13].second, base);
  EXPECT_EQ(BuildRequestHeaders("u", "1000", "null")[13].second, base);
}

TEST(RequestHeadersTest, ClientTimeIsWholeSecondsInMilliseconds) {
  EXPECT_EQ(ClientTimeText(1700000123), "1700000123000");
  const std::string now = CurrentClientTime();
  // Matches 13 digits: ten for the seconds, starting with 1, then 000. A clock reading with real
  // milliseconds would nearly always fail.
  EXPECT_TRUE(std::regex_match(now, std::regex("1[0-9]{9}000"))) << now;
}

TEST(RequestHeadersTest, AccessTokenIsNullBeforeLogin) {
  // The context is a singleton that outlives this test, so the account is cleared here and again
  // at the end.
  AppContext::GetInstance()->SetAccountInfo(AccountInfo());
  EXPECT_EQ(GetAccessToken(), "null");
  AccountInfo account;
  account.accessToken = "access";
  account.token = "session";
  AppContext::GetInstance()->SetAccountInfo(account);
  EXPECT_EQ(GetAccessToken(), "access");
  EXPECT_EQ(GetUserToken(), "session");
  AppContext::GetInstance()->SetAccountInfo(AccountInfo());
}

TEST(RequestHeadersTest, DeviceIdComesFromTheSettingElseANewUuidKeptForTheRun) {
  ScopedTempDir data;
  // Declared after the folder, so it is destroyed first, while the folder still exists.
  ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
  std::filesystem::create_directories(data.path() + "ZiDedaVevu");

  // An id kept from earlier in the process would hide the setting, so it is cleared before each
  // case.
  AppContext::GetInstance()->SetUdid("");
  WriteGlobalConfig(L"UDID", L"stored-udid");
  EXPECT_EQ(GetDeviceId(), "stored-udid");

  AppContext::GetInstance()->SetUdid("");
  WriteGlobalConfig(L"UDID", L"");
  const std::string fresh = GetDeviceId();
  // A UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(GetDeviceId(), fresh);
  // Not written back: the login flow stores it after a successful login.
  EXPECT_EQ(ReadGlobalConfig(L"UDID"), L"");
  AppContext::GetInstance()->SetUdid("");
}

}  // namespace
