/*
 * Runs ReadJson over a table of texts and checks that a value comes back exactly when the reported
 * error is kNone. Further tests look at the parsed content, the reason texts and the byte bound.
 * The last one calls JsonNestingDepth directly, since the accepted and refused depths in the table
 * turn on which brackets count as nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/json_reader.h"

namespace {

using nbase::JsonReadError;

// Writes `open` depth times, then `inner`, then `close` depth times: Nested(2, "{\"a\":", "}",
// "1") gives {"a":{"a":1}}. Objects need an `inner`, as a key without a value would be malformed
// at any depth.
std::string Nested(int depth, const std::string& open, const std::string& close,
                   const std::string& inner = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonReaderTest, ReadsOrRefusesEachKindOfText) {
  struct Case {
    std::string text;
    JsonReadError error;
  } cases[] = {
      {R"({"a":[1,"x",{"b":null}],"c":true})", JsonReadError::kNone},
      {"[]", JsonReadError::kNone},
      {"\"text\"", JsonReadError::kNone},
      {"42", JsonReadError::kNone},
      {"{\"a\":1} // a comment\n", JsonReadError::kNone},
      {Nested(nbase::kJsonMaxDepth, "[", "]", "1"), JsonReadError::kNone},
      {Nested(nbase::kJsonMaxDepth, "[", "]"), JsonReadError::kNone},
      {Nested(nbase::kJsonMaxDepth, "{\"a\":", "}", "1"), JsonReadError::kNone},
      {Nested(nbase::kJsonMaxDepth + 1, "[", "]"), JsonReadError::kTooDeep},
      {Nested(nbase::kJsonMaxDepth + 1, "{\"a\":", "}", "1"), JsonReadError::kTooDeep},
      // The faults seen from outside: 1,001 brackets, closed or not, and one a frame could hold.
      {Nested(1001, "[", "]"), JsonReadError::kTooDeep},
      {std::string(1001, '['), JsonReadError::kTooDeep},
      {std::string(100000, '{'), JsonReadError::kTooDeep},
      {"{\"ext\":" + Nested(1001, "[", "]") + "}", JsonReadError::kTooDeep},
      // Brackets inside texts and comments nest nothing.
      {"[\"" + std::string(1001, '[') + "\"]", JsonReadError::kNone},
      {"[\"\\\"" + std::string(1001, '{') + "\"]", JsonReadError::kNone},
      {"/* " + std::string(1001, '[') + " */ [1]", JsonReadError::kNone},
      {"", JsonReadError::kMalformed},
      {"not json", JsonReadError::kMalformed},
      {"{\"a\":", JsonReadError::kMalformed},
      {"[1 2]", JsonReadError::kMalformed},
      {"\"unterminated", JsonReadError::kMalformed},
      {"]]]]", JsonReadError::kMalformed},
  };
  for (const Case& c : cases) {
    // Starts as a failure, so the kNone cases pass only if ReadJson writes the error on success
    // too.
    JsonReadError error = JsonReadError::kMalformed;
    const std::optional<Json::Value> value = nbase::ReadJson(c.text, &error);
    // Keeps a failure message readable when the text is 100,000 brackets long.
    const std::string shown = c.text.substr(0, 80);
    EXPECT_EQ(error, c.error) << shown;
    EXPECT_EQ(value.has_value(), c.error == JsonReadError::kNone) << shown;
  }
}

TEST(JsonReaderTest, TheValueIsTheTextsAndTheReasonHasAText) {
  const std::optional<Json::Value> value = nbase::ReadJson(R"({"n":7,"list":["a","b"]})");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["n"].asInt(), 7);
  EXPECT_EQ((*value)["list"][1].asString(), "b");
  EXPECT_EQ(std::string(nbase::JsonReadErrorText(JsonReadError::kTooDeep)), "JSON nested too deep");
  EXPECT_EQ(std::string(nbase::JsonReadErrorText(JsonReadError::kMalformed)), "not JSON");
  EXPECT_FALSE(nbase::ReadJson("{]"));  // no reason asked for
}

TEST(JsonReaderTest, TheSizeBoundIsTheCallersAndInclusive) {
  // Two bytes on each side of the 98 letters make 102, so a bound of 102 accepts the text and 101
  // refuses it.
  const std::string text = "[\"" + std::string(98, 'x') + "\"]";  // 102 bytes
  ASSERT_EQ(text.size(), 102u);
  JsonReadError error = JsonReadError::kNone;
  EXPECT_TRUE(nbase::ReadJson(text, &error, 102));
  EXPECT_EQ(error, JsonReadError::kNone);
  EXPECT_FALSE(nbase::ReadJson(text, &error, 101));
  EXPECT_EQ(error, JsonReadError::kTooLarge);
  // Without a third argument the default bound applies. Blanks alone are not JSON either, so
  // kTooLarge here means that size is reported ahead of malformed content.
  EXPECT_FALSE(nbase::ReadJson(std::string(nbase::kJsonMaxBytes + 1, ' '), &error));
  EXPECT_EQ(error, JsonReadError::kTooLarge);
}

// Depth is the deepest point reached, not the number of brackets: in [[],{}] the two inner pairs
// each reach 2 and do not add up.
TEST(JsonReaderTest, NestingDepthCountsOnlyBracketsOutsideTextsAndComments) {
  struct Case {
    std::string text;
    int depth;
  } cases[] = {
      {"1", 0},
      {"[[],{}]", 2},
      {"[\"]]]\",[\"[[[\"]]", 2},
      {"[\"\\\\\",[]]", 2},  // an escaped backslash ends before the quote
      {"// [[[\n[]", 1},
      {"/* [[[ */{}", 1},
      {"/* [[[", 0},   // a comment left open runs to the end
      {"]][[", 2},     // a stray closing bracket does not go below zero
  };
  for (const Case& c : cases) EXPECT_EQ(nbase::JsonNestingDepth(c.text), c.depth) << c.text;
  // It stops once past the bound, so a long run of brackets costs no more than the bound.
  EXPECT_EQ(nbase::JsonNestingDepth(std::string(1000, '['), 5), 6);
}

}  // namespace
