/*
 * Pins down how values are read from parsed JSON when their type is not the one asked for. Each
 * table row places one value under the key "k" and passes the same object to every typed reader,
 * so the conversion rules can be compared side by side. Further tests cover values that are not
 * objects, exact key matching, list elements and the text-to-number conversion. The last test
 * checks that parsing accepts an object at the top level and refuses anything else without
 * throwing.
 */
#include "common/json/json_read.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_test_util.h"

namespace {

Json::Value Parse(const std::string& text) { return ParseFixture(text); }

// One JSON value under the key "k" and what every reader makes of it.
struct ReadCase {
  const char* json;  // the value of "k", or nullptr for a missing key
  std::string text;
  int integer;
  int64_t integer64;
  bool flag;
  double real;
  std::vector<std::string> list;
};

// Plain TEST cases below reuse this name. They do not clash with the fixture, because the
// parameterised cases are registered under AllTypes/JsonReadRules.
class JsonReadRules : public testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadRules, EveryReaderGivesItsRule) {
  const ReadCase& c = GetParam();
  // A row's json is raw JSON text, so a string value must bring its own escaped quotes. A nullptr
  // row yields "{}", which tests a key that is absent, not one that is null.
  const Json::Value object = Parse(c.json ? std::string("{\"k\":") + c.json + "}" : "{}");
  EXPECT_EQ(JsonString(object, "k"), c.text);
  EXPECT_EQ(JsonInt(object, "k"), c.integer);
  EXPECT_EQ(JsonInt64(object, "k"), c.integer64);
  EXPECT_EQ(JsonBool(object, "k"), c.flag);
  EXPECT_DOUBLE_EQ(JsonDouble(object, "k"), c.real);
  EXPECT_EQ(JsonStringList(object, "k"), c.list);
}

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Strings convert by their leading number, but their flag is false even for "true" or "77"; a
// number's flag is true unless it is zero, so 0.5 gives true with integer 0. Fractions are cut
// toward zero, -1.9 to -1, and large numbers clamp: 4294967296 gives kIntMax as an int but is kept
// in 64 bits. Doubles print with up to 17 significant digits, hence 1.8999999999999999. An object
// read as a list gives its values in byte order of the keys: B, a, b gives 3, 1, 2.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, JsonReadRules,
    testing::Values(
        ReadCase{nullptr, "", 0, 0, false, 0, {}},
        ReadCase{"null", "", 0, 0, false, 0, {}},
        ReadCase{"\"\"", "", 0, 0, false, 0, {}},
        ReadCase{"\"77\"", "77", 77, 77, false, 77, {}},
        ReadCase{"\" 2a\"", " 2a", 2, 2, false, 2, {}},
        ReadCase{"\"\\t-12.5kg\"", "\t-12.5kg", -12, -12, false, -12.5, {}},
        ReadCase{"\"+8\"", "+8", 8, 8, false, 8, {}},
        ReadCase{"\"abc\"", "abc", 0, 0, false, 0, {}},
        ReadCase{"\"- 5\"", "- 5", 0, 0, false, 0, {}},
        ReadCase{"\"true\"", "true", 0, 0, false, 0, {}},
        ReadCase{"\"12345678901\"", "12345678901", kIntMax, 12345678901LL, false, 12345678901.0, {}},
        ReadCase{"\"-99999999999999999999\"", "-99999999999999999999", kIntMin, kInt64Min, false,
                 -99999999999999999999.0, {}},
        ReadCase{"0", "0", 0, 0, false, 0, {}},
        ReadCase{"-5", "-5", -5, -5, true, -5, {}},
        ReadCase{"4294967296", "4294967296", kIntMax, 4294967296LL, true, 4294967296.0, {}},
        ReadCase{"18446744073709551615", "18446744073709551615", kIntMax, kInt64Max, true,
                 18446744073709551615.0, {}},
        ReadCase{"1.9", "1.8999999999999999", 1, 1, true, 1.9, {}},
        ReadCase{"-1.9", "-1.8999999999999999", -1, -1, true, -1.9, {}},
        ReadCase{"0.5", "0.5", 0, 0, true, 0.5, {}},
        ReadCase{"0.0", "0", 0, 0, false, 0, {}},
        ReadCase{"1e300", "1.0000000000000001e+300", kIntMax, kInt64Max, true, 1e300, {}},
        ReadCase{"true", "true", 1, 1, true, 1, {}},
        ReadCase{"false", "false", 0, 0, false, 0, {}},
        ReadCase{"[]", "", 0, 0, false, 0, {}},
        ReadCase{"[1,\"a\",null,true,2.5,{}]", "", 0, 0, false, 0, {"1", "a", "", "true", "2.5", ""}},
        ReadCase{"{}", "", 0, 0, false, 0, {}},
        ReadCase{"{\"b\":\"2\",\"a\":1,\"B\":3}", "", 0, 0, false, 0, {"3", "1", "2"}}));

TEST(JsonReadRules, ReadsFromValuesThatAreNotObjectsGiveDefaults) {
  // JsonCpp's own lookup by name rejects a value that is neither null nor an object, so the
  // readers have to check the type before they look up the key.
  for (const char* text : {"null", "[1,2]", "\"k\"", "7", "true", "1.5"}) {
    const Json::Value value = Parse(text);
    SCOPED_TRACE(text);
    EXPECT_EQ(JsonString(value, "k"), "");
    EXPECT_EQ(JsonInt(value, "k"), 0);
    EXPECT_EQ(JsonInt64(value, "k"), 0);
    EXPECT_FALSE(JsonBool(value, "k"));
    EXPECT_EQ(JsonDouble(value, "k"), 0.0);
    EXPECT_TRUE(JsonStringList(value, "k").empty());
    EXPECT_TRUE(JsonMember(value, "k").isNull());
  }
}

TEST(JsonReadRules, KeysAreExactAndCaseSensitive) {
  const Json::Value object = Parse(R"({"Code":"US0001","code ":"x","code":"8000"})");
  EXPECT_EQ(JsonString(object, "code"), "8000");
  EXPECT_EQ(JsonString(object, "CODE"), "");
  // A null key counts as a missing one and gives the default.
  EXPECT_EQ(JsonString(object, nullptr), "");
}

TEST(JsonReadRules, TextKeepsEmbeddedNulAndUtf8) {
  Json::Value object;
  // The explicit length keeps the NUL inside the string; a reader that went through a C string
  // would return just "a".
  object["k"] = Json::Value(std::string("a\0b", 3));
  object["u"] = "热门";
  EXPECT_EQ(JsonString(object, "k"), std::string("a\0b", 3));
  EXPECT_EQ(JsonString(object, "u"), "热门");
}

TEST(JsonReadRules, ElementsOfListValues) {
  EXPECT_EQ(JsonElements(Parse("[3,1]")).size(), 2u);
  // Members come out in key order, not in the order of the text, so "a" with 2 precedes "z".
  EXPECT_EQ(JsonElements(Parse(R"({"z":1,"a":2})"))[0].asInt(), 2);
  EXPECT_TRUE(JsonElements(Parse("\"[1]\"")).empty());
  EXPECT_TRUE(JsonElements(Parse("null")).empty());
}

// In each row value32 is value64 clamped to the range of int: 2147483648 becomes kIntMax.
struct ConversionCase {
  const char* text;
  int64_t value64;
  int value32;
};

TEST(TextToNumber, LeadingDecimalNumberSaturating) {
  const ConversionCase cases[] = {
      {"", 0, 0},
      {"   ", 0, 0},
      {"2", 2, 2},
      {" 2x", 2, 2},
      {"\n\t\v\f\r 9", 9, 9},
      {"-0", 0, 0},
      {"+-1", 0, 0},
      {"--1", 0, 0},
      {"0012", 12, 12},
      {"12.5", 12, 12},
      {"1e5", 1, 1},
      {"0x10", 0, 0},
      {"2147483647", 2147483647, kIntMax},
      {"2147483648", 2147483648LL, kIntMax},
      {"-2147483648", -2147483648LL, kIntMin},
      {"-2147483649", -2147483649LL, kIntMin},
      {"9223372036854775807", kInt64Max, kIntMax},
      {"9223372036854775808", kInt64Max, kIntMax},
      {"-9223372036854775808", kInt64Min, kIntMin},
      {"-9223372036854775809", kInt64Min, kIntMin},
      {"123456789012345678901234567890", kInt64Max, kIntMax},
  };
  // Parsing skips leading white space, takes at most one sign and stops at the first non-digit. So
  // "1e5" gives 1, "0x10" gives 0 and "+-1" gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringToInt64(c.text), c.value64);
    EXPECT_EQ(StringToInt(c.text), c.value32);
  }
}

}  // namespace

TEST(JsonReadRules, ParseJsonObjectAcceptsOnlyAnObject) {
  struct Case {
    const char* text;
    bool object;
  };
  for (const Case c : {Case{R"({"cmd":"03"})", true}, Case{"{}", true}, Case{" { \"a\" : 1 } ", true},
                       Case{"", false}, Case{"not json", false}, Case{"[1,2]", false},
                       Case{"\"text\"", false}, Case{"3", false}, Case{"null", false},
                       Case{"{", false}}) {
    Json::Value value;
    EXPECT_EQ(ParseJsonObject(c.text, value), c.object) << c.text;
    if (c.object) {
      EXPECT_TRUE(value.isObject()) << c.text;
    }
  }
  // Nesting the library refuses by throwing is refused without one, and the next text of the
  // same thread still parses.
  for (const std::string& deep : {std::string(5000, '['), "{\"a\":" + std::string(5000, '[')}) {
    Json::Value value;
    EXPECT_FALSE(ParseJsonObject(deep, value));
  }
  // Runs after the refused texts on purpose, to show that they left no state behind that spoils a
  // valid parse.
  Json::Value value;
  ASSERT_TRUE(ParseJsonObject(R"({"type":303,"data":{"count":"1"}})", value));
  EXPECT_EQ(JsonString(value["data"], "count"), "1");
}
