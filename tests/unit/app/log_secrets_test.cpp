// What the log shows of secret fields: the name stays, the value goes.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/writer.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/log/log_secrets.h"

namespace {

// Turns a table row into the tree MaskSecretMembers works on. EXPECT_TRUE records a failed parse
// but does not stop the test, so the caller then goes on with whatever value the reader left; the
// text in the failure message tells which row was malformed.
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

// The rule looks at the name alone, never at the value, and ignores case, as "TOKEN" shows. Names
// of accounts and lists of users count as secret beside passwords and codes.
TEST(LogSecretsTest, FieldsThatGrantAccessAreSecretAndOthersAreNot) {
  for (const char* name :
       {"token", "authToken", "accessToken", "access_token", "fromToken", "toToken", "host_token",
        "hostToken", "to_token", "to_token_array", "to_user_token", "user_token", "userToken",
        "presideToken", "operateUserToken", "relationToken", "TOKEN", "fromUser", "toUser",
        "password", "oldPassword", "newPassword", "payPassword", "code", "verifyCode",
        "signature", "X-Amz-Signature", "waitingList", "selectToken", "boss_token",
        "admin_list", "accid", "account", "accounts", "account_id", "from_id", "to_accid",
        "talk_id", "app_account"}) {
    EXPECT_TRUE(IsSecretFieldName(name)) << name;
  }
  // Near misses guard against matching by part of a name: "codec" begins with "code" and
  // "nationCode" ends in it, yet both stay readable. The empty name is not secret either.
  for (const char* name : {"mobile", "room_id", "roomId", "cmd", "nationCode", "bizType", "keys",
                           "udid", "type", "content", "codec", "user", ""}) {
    EXPECT_FALSE(IsSecretFieldName(name)) << name;
  }
}

// A secret name over a container hides each value inside it but keeps the inner names and the
// array lengths: {"token":{"a":"x","b":[1]}} keeps "a" and "b". Numbers turn into the mask string,
// and an empty value is masked as well, so the log does not tell that it was empty. There is no
// exception for a top-level "code" here; that belongs to MaskSecretsInReply.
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
    // Masking changes the tree in place, so each row needs a tree of its own.
    MaskSecretMembers(value);
    EXPECT_EQ(Write(value), c.out);
  }
}

// Only the values are replaced; names, their escapes and empty parts come out as they were
// written. "to%6Ben" decodes to "token" and is masked, while "t+oken" decodes to a name with a
// blank in it and is not. A value runs to the next '&', so "password=a=b" loses all of "a=b". A
// bare "token" without '=' has no value to hide.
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

// The query ends at '#', so masking "token=xyz#frag" must leave "#frag" in place, and the fragment
// is then treated as a form of its own. Text before the first '?' or '#' is left alone even if it
// looks like a pair.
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

// A "code" directly in the outermost object is the reply's status and stays readable, but only as
// a plain value: deeper down, inside an array reply, or holding a container, it is masked. Strings
// that hold JSON are parsed, masked and written back, which sorts their members too. Text that
// does not parse is masked in place, so order and blanks survive; there only quoted values are
// hidden, even one cut off before its closing quote, and {"token": 12, "a stays as it is.
TEST(LogSecretsTest, RepliesMaskOtherUsersTokensAndKeepTheEnvelopesStatus) {
  const struct {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"room list: the owners' IM accounts",
       R"({"code":"8000","msg":"","result":[{"room_id":"100001","user_token":"ca676c54","host_token":"9f1e"}]})",
       R"({"code":"8000","msg":"","result":[{"host_token":"******","room_id":"100001","user_token":"******"}]})"},
      {"login: session and access tokens, the user id stays",
       R"({"code":"8000","result":{"uid":77,"userId":"u77","token":"t","accessToken":"a"}})",
       R"({"code":"8000","result":{"accessToken":"******","token":"******","uid":77,"userId":"u77"}})"},
      {"a refusal keeps its code and text",
       R"({"code":"US0002","msg":"密码错误"})", R"({"code":"US0002","msg":"密码错误"})"},
      {"room state: seat tokens and the waiting list",
       R"({"mcode":"200","data":{"masterSeat":{"token":"h","seatIndex":"-1"},"waitingList":["a","b"],"radioWaitInfoList":[{"token":"c","seatType":"1"}]}})",
       R"({"data":{"masterSeat":{"seatIndex":"-1","token":"******"},"radioWaitInfoList":[{"seatType":"1","token":"******"}],"waitingList":["******","******"]},"mcode":"200"})"},
      {"a code inside the result is an SMS code",
       R"({"code":"8000","result":{"code":"2580"}})", R"({"code":"8000","result":{"code":"******"}})"},
      {"lobby room: the admins are user tokens",
       R"({"code":"8000","result":[{"room_id":"100004","admin_list":["9f1e0c549fb438ee19dae41c09fa0001"]}]})",
       R"({"code":"8000","result":[{"admin_list":["******"],"room_id":"100004"}]})"},
      {"a message whose attachment is JSON in a string",
       R"({"msg_attach":"{\"type\":5,\"data\":{\"password\":\"8888\",\"roomId\":\"1\"}}","talk":"t"})",
       R"({"msg_attach":"{\"data\":{\"password\":\"******\",\"roomId\":\"1\"},\"type\":5}","talk":"t"})"},
      {"a string that only looks like JSON stays", R"({"text":"{not json","n":"[1"})",
       R"({"n":"[1","text":"{not json"})"},
      {"a status that is a container is masked", R"({"code":{"token":"t"}})",
       R"({"code":{"token":"******"}})"},
      {"an array reply", R"([{"token":"x","code":1}])", R"([{"code":"******","token":"******"}])"},
      {"cut off inside a token", R"({"code":"8000","result":[{"nickname":"阿澈","user_token":"ca67)",
       R"({"code":"8000","result":[{"nickname":"阿澈","user_token":"******)"},
      {"cut off after tokens, blanks and escapes", R"({"token" : "a\"b", "host_token":"c","n":"x\\", "z)",
       R"({"token" : "******", "host_token":"******","n":"x\\", "z)"},
      {"a secret name with a number is left", R"({"token": 12, "a)", R"({"token": 12, "a)"},
      {"not JSON", "<html>502 Bad Gateway</html>", "<html>502 Bad Gateway</html>"},
      {"a quote without its end", R"(oops "token)", R"(oops "token)"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskSecretsInReply(c.in), c.out);
  }
}

// Known secret values are masked wherever they stand, not only under secret names.
class LogSecretValuesTest : public testing::Test {
 protected:
  // Remembered values are shared by the whole process, and masking a reply or form adds to them.
  // Without this, values left by earlier tests would change the expected texts and the counts.
  void SetUp() override { ForgetLogSecretsForTesting(); }
  // Clears them again so that later tests do not find their own text masked.
  void TearDown() override { ForgetLogSecretsForTesting(); }
};

// A long value is found even inside a longer word and in either case of letters, and the shown
// ends keep the case of the text: "CA676C..." gives "CA6******B7D". Only the full value matches,
// so its first 20 characters alone stay. A short value such as "8888" must stand as a whole word,
// or "18888" would be damaged.
TEST_F(LogSecretValuesTest, RememberedValuesAreMaskedInAnyText) {
  const std::string token = "ca676c549fb438ee19dae41c09facb7d";
  // The shape decides what replaces the value: kAccount leaves three characters at each end, so
  // that lines about the same user can still be matched up, while kOpaque shows nothing.
  RememberLogSecret(token, LogSecretShape::kAccount);
  RememberLogSecret("talvo123", LogSecretShape::kOpaque);
  RememberLogSecret("8888");
  RememberLogSecret("123");  // too short to be told from ordinary text
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"LoginRoom 100001 as " + token, "LoginRoom 100001 as ca6******b7d"},
      {"/data/ZiDedaVevu/" + token + "/res/", "/data/ZiDedaVevu/ca6******b7d/res/"},
      {"upper " + std::string("CA676C549FB438EE19DAE41C09FACB7D"), "upper CA6******B7D"},
      {"inside x" + token + "y", "inside xca6******b7dy"},
      {"cut " + token.substr(0, 20), "cut " + token.substr(0, 20)},
      {R"({"text":"my password is talvo123!"})", R"({"text":"my password is ******!"})"},
      {"room pwd 8888, room 18888, 8888x, x8888, (8888)",
       "room pwd ******, room 18888, 8888x, x8888, (******)"},
      {"seat 123", "seat 123"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskKnownSecrets(c.in), c.out) << c.in;
}

// Masking by name also teaches the store, which is why the returned texts are ignored here. Tokens
// and admin entries are remembered in the account shape and passwords as opaque.
TEST_F(LogSecretValuesTest, ValuesMaskedByNameAreRememberedButSmsCodesAreNot) {
  const std::string other = "0123456789abcdef0123456789abcdef";
  const std::string admin = "fedcba9876543210fedcba9876543210";
  // A reply names them under secret fields...
  MaskSecretsInReply(R"({"code":"8000","result":{"user_token":")" + other +
                     R"(","admin_list":[")" + admin + R"("],"password":"8888","code":"2580"}})");
  // Both values are hidden in the form itself, but only the password is kept for later lines.
  MaskSecretsInForm("mobile=138&verifyCode=4321&password=hunter22");
  // ...and a later line carries them in plain text.
  EXPECT_EQ(MaskKnownSecrets("from " + other + " to " + admin + " pwd 8888 pass hunter22"),
            "from 012******def to fed******210 pwd ****** pass ******");
  // Had the codes been remembered, every later "2580" standing as a word of its own would be
  // masked, whatever it meant.
  EXPECT_EQ(MaskKnownSecrets("code 2580 and 4321 and 8000"), "code 2580 and 4321 and 8000");
}

// The caller need not know what kind of text it has. The JSON row shows both rules at work in one
// pass: "token" is hidden for its name, and "text", an ordinary name, for its remembered value.
TEST_F(LogSecretValuesTest, TheOneCallForLogTextsMasksEveryMake) {
  RememberLogSecret("known-secret-value", LogSecretShape::kOpaque);
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"JSON", R"({"token":"t","text":"known-secret-value"})", R"({"text":"******","token":"******"})"},
      {"cut-off JSON", R"({"password":"8888","n":)", R"({"password":"******","n":)"},
      {"a form", "roomId=1&password=8888", "roomId=1&password=******"},
      {"plain text", "custom message from known-secret-value", "custom message from ******"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecretsForLog(c.in), c.out) << c.name;
}

// A learnt value in the style of a session token: 32 hex digits, distinct for each number.
std::string LearntToken(uint64_t n) {
  // Two halves of 16 digits and the terminating zero.
  char text[33];
  // The second half is n + 1 and alone makes each value distinct; the product in the first half
  // may wrap, which is well defined for unsigned numbers.
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(n * 0x9E3779B97F4A7C15ull),
                static_cast<unsigned long long>(n + 1));
  return text;
}

// Values remembered without a keep argument are the program's own and are counted apart from the
// learnt ones, so a flood of learnt values cannot push them out. Short learnt values obey the same
// bound as long ones.
TEST_F(LogSecretValuesTest, LearntValuesAreBoundedTheOldestDroppedTheRecentAndTheOwnStillMasked) {
  RememberLogSecret("my-own-password");  // the program's own
  RememberLogSecret("4711");
  const std::string first = LearntToken(0);
  const std::string refreshed = LearntToken(1);
  RememberLogSecret(first, LogSecretShape::kOpaque, LogSecretKeep::kLearnt);
  RememberLogSecret(refreshed, LogSecretShape::kOpaque, LogSecretKeep::kLearnt);
  RememberLogSecret("9090", LogSecretShape::kOpaque, LogSecretKeep::kLearnt);
  // Ten times the bound of learnt values, the second one seen again half way.
  const size_t learnt = 10 * kLogLearntSecretsKept;
  for (size_t n = 2; n < learnt; ++n) {
    // By now far more newer values than the bound have followed, so this call has to bring the
    // value back, not just renew its age. Only half a bound of values comes after it, which keeps
    // it to the end.
    if (n == learnt - kLogLearntSecretsKept / 2) LoggedAccount(refreshed);
    RememberLogSecret(LearntToken(n), LogSecretShape::kOpaque, LogSecretKeep::kLearnt);
  }
  // The learnt store is exactly full, and the two extra are the own values. The refreshed value
  // takes one learnt place, so the rest go to the newest kLogLearntSecretsKept - 1 numbers; the
  // oldest of these is learnt - kLogLearntSecretsKept + 1, as checked below.
  EXPECT_EQ(RememberedLogSecretCountForTesting(), kLogLearntSecretsKept + 2);

  const struct {
    std::string value;
    bool masked;
    const char* why;
  } cases[] = {
      {"my-own-password", true, "the program's own values stay"},
      {"4711", true, "a short own value stays"},
      {LearntToken(learnt - 1), true, "the newest learnt value"},
      {LearntToken(learnt - kLogLearntSecretsKept + 1), true, "the oldest value within the bound"},
      {refreshed, true, "seen again within the bound"},
      {LearntToken(learnt - kLogLearntSecretsKept - 1), false, "pushed out by newer ones"},
      {first, false, "the first learnt value"},
      {"9090", false, "a short learnt value pushed out"},
  };
  for (const auto& c : cases) {
    // The brackets make the value a whole word, without which the short ones would not be masked
    // in any case.
    const std::string line = "line [" + c.value + "]";
    EXPECT_EQ(MaskKnownSecrets(line) != line, c.masked) << c.why << ": " << MaskKnownSecrets(line);
  }
}

// Remembering a learnt value again as an own one moves it under the own bound, and it is not
// counted twice.
TEST_F(LogSecretValuesTest, OwnValuesAreBoundedTooAndALearntValueBecomesOwnWhenTheProgramUsesIt) {
  const std::string token = LearntToken(7);
  RememberLogSecret(token, LogSecretShape::kAccount, LogSecretKeep::kLearnt);
  RememberLogSecret(token, LogSecretShape::kAccount);  // the login reply's token, now the program's own
  // Twice the learnt bound, enough to push out the token had it stayed a learnt value. Starting at
  // 100 keeps these values different from LearntToken(7).
  for (size_t n = 100; n < 100 + 2 * kLogLearntSecretsKept; ++n) {
    RememberLogSecret(LearntToken(n), LogSecretShape::kOpaque, LogSecretKeep::kLearnt);
  }
  EXPECT_EQ(MaskKnownSecrets(token), MaskAccount(token)) << "learnt values do not push out own ones";
  // Exactly as many new own values as the bound allows, so the token, the oldest, is the one to
  // go.
  for (size_t n = 0; n < kLogOwnSecretsKept; ++n) RememberLogSecret("own-room-password-" + std::to_string(n));
  EXPECT_EQ(MaskKnownSecrets(token), token) << "the oldest own value goes past the own bound";
  // "own-room-password-6" is remembered too and begins this text; the longer value has to win, or
  // the mask would be followed by a stray "3". The row needs an own bound of at least 64.
  EXPECT_EQ(MaskKnownSecrets("own-room-password-63"), kLogMaskedValue);
  // Both stores are full at the same time, so neither takes room from the other.
  EXPECT_EQ(RememberedLogSecretCountForTesting(), kLogOwnSecretsKept + kLogLearntSecretsKept);
}

// Values that begin with one another must not mask part of a longer number: "12345678" stays whole
// although four remembered values begin it. Punctuation ends a word, even the '-' that "ab-c"
// itself contains, so "(1234567)-ab-c" is masked twice while "ab-cd" is left.
TEST_F(LogSecretValuesTest, ShortValuesOfEveryLengthAreMaskedOnlyAsWholeWordsTheLongestFirst) {
  for (const char* value : {"1234", "12345", "123456", "1234567", "ab-c"}) RememberLogSecret(value);
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"1234 12345 123456 1234567", "****** ****** ****** ******"},
      {"12345678 01234 x1234567", "12345678 01234 x1234567"},
      {"(1234567)-ab-c,ab-cd", "(******)-******,ab-cd"},
      {"1234", "******"},
      {"123", "123"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskKnownSecrets(c.in), c.out) << c.in;
}

// Twelve characters is the least that shows both ends, since three and three then still leave six
// hidden; eleven are masked whole. The mask has the same width for any length, so it does not give
// the length away. Empty stays empty.
TEST(LogSecretsTest, AccountsShowOnlyTheirEndsAndShortOnesNothing) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ca676c549fb438ee19dae41c09facb7d", "ca6******b7d"},
      {"abcdefghijkl", "abc******jkl"},
      {"abcdefghijk", "******"},
      {"tokenabc", "******"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskAccount(c.in), c.out) << c.in;
}

}  // namespace

TEST(LogSecretsTest, JsonNestedBeyondTheReadersLimitIsLoggedAsTextWithoutThrowing) {
  // JsonCpp's reader throws, rather than returning false, once nesting passes its limit, 1000 by
  // default, so a check of the parse result alone would not be enough.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // The limit is met at the top, below an ordinary member, and inside a string: the last text is
  // itself shallow, valid JSON, and only parsing the string's content goes too deep.
  for (const std::string& text : {deep, "{\"type\":303,\"data\":" + deep + "}",
                                  "{\"attach\":\"" + std::string(5000, '[') + "\"}"}) {
    std::string masked;
    EXPECT_NO_THROW(masked = MaskSecretsForLog(text)) << text.substr(0, 40);
    // The line must still be logged in some form; an empty result would mean the text was lost.
    EXPECT_FALSE(masked.empty());
    EXPECT_NO_THROW(masked = MaskSecretsInReply(text)) << text.substr(0, 40);
  }
}
