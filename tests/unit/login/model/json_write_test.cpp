/*
 * Pins the exact text WriteCompactJson gives for nested objects, arrays, strings and null. Whole
 * outputs are compared, so a change in key order, spacing or escaping fails here.
 */
#include "login/model/json_write.h"

#include <gtest/gtest.h>

namespace {

TEST(CompactJson, NoWhiteSpaceKeysAscendingNoTrailingLineFeed) {
  Json::Value value;
  value["type"] = 316;
  value["data"]["token"] = "t";
  value["data"]["avatar"] = "a b";
  value["data"]["Zed"] = "z";
  value["list"].append(1);
  value["list"].append("x");
  value["empty"] = Json::objectValue;
  // Keys sort by byte value, so "Zed" comes before "avatar" whatever order they were set in.
  EXPECT_EQ(WriteCompactJson(value),
            R"({"data":{"Zed":"z","avatar":"a b","token":"t"},"empty":{},"list":[1,"x"],"type":316})");
}

TEST(CompactJson, KeepsUtf8AndEscapesWhatJsonNeeds) {
  Json::Value value;
  value["t"] = "热门 \"q\"\\\n";
  EXPECT_EQ(WriteCompactJson(value), "{\"t\":\"热门 \\\"q\\\"\\\\\\n\"}");
}

TEST(CompactJson, PlainValues) {
  EXPECT_EQ(WriteCompactJson(Json::Value()), "null");
  EXPECT_EQ(WriteCompactJson(Json::Value("x")), "\"x\"");
  EXPECT_EQ(WriteCompactJson(Json::Value(Json::arrayValue)), "[]");
}

}  // namespace
