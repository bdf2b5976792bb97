/*
 * Fixes the exact text of the compact JSON writer: one line, no white space between tokens, keys
 * in ascending order and no line feed at the end. Exact comparison matters because any change in
 * spacing, order or escaping alters the output.
 */
#include "common/json/json_write.h"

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
  // Keys sort by byte value, so "Zed" comes before "avatar", and the space inside "a b" stays
  // because it is data.
  EXPECT_EQ(WriteCompactJson(value),
            R"({"data":{"Zed":"z","avatar":"a b","token":"t"},"empty":{},"list":[1,"x"],"type":316})");
}

TEST(CompactJson, KeepsUtf8AndEscapesWhatJsonNeeds) {
  Json::Value value;
  value["t"] = "热门 \"q\"\\\n";
  EXPECT_EQ(WriteCompactJson(value), "{\"t\":\"热门 \\\"q\\\"\\\\\\n\"}");
}

TEST(CompactJson, LongArraysOfObjectsStayOnOneLine) {
  // Arrays that a pretty writer would break over lines (objects inside, or longer than a
  // line) are written as compactly as any other value.
  Json::Value value(Json::objectValue);
  for (int i = 0; i < 12; ++i) {
    Json::Value seat(Json::objectValue);
    seat["seatIndex"] = std::to_string(i);
    seat["token"] = "token-of-a-rather-long-seat-holder-" + std::to_string(i);
    value["seatList"].append(seat);
    value["waitingList"].append("waiting-user-token-number-" + std::to_string(i));
  }
  const std::string text = WriteCompactJson(value);
  // None of the keys or values built above contains white space, so any that is found was added by
  // the writer.
  EXPECT_EQ(text.find_first_of(" \n\t\r"), std::string::npos) << text;
  const std::string start = R"({"seatList":[{"seatIndex":"0","token":")";
  EXPECT_EQ(text.substr(0, start.size()), start);
}

TEST(CompactJson, PlainValues) {
  // A default-constructed value is null, and values that are not objects can be written at the top
  // level too.
  EXPECT_EQ(WriteCompactJson(Json::Value()), "null");
  EXPECT_EQ(WriteCompactJson(Json::Value("x")), "\"x\"");
  EXPECT_EQ(WriteCompactJson(Json::Value(Json::arrayValue)), "[]");
}

}  // namespace
