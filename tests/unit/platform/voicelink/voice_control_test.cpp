// The voice control vocabulary's typed readers: a member of the wrong type or a missing one
// reads as nothing, so neither end acts on half a frame.
#include <gtest/gtest.h>
#include <json/json.h>

#include "platform/media/protocol/voice_control.h"

namespace {

namespace vc = voice_control;

// Going through the JSON reader gives the numbers the types they would have in a received frame,
// which values set from C++ need not have.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

TEST(VoiceControlTest, MembersOfTheWrongTypeReadAsNothing) {
  // The big number is 2^64 - 1: it fits an unsigned 64-bit integer but not a signed one, and must
  // not wrap to -1. Likewise 1.5 must not be cut to 1.
  const Json::Value data = Parse(R"({"s":"x","n":5,"big":18446744073709551615,"f":1.5,
                                    "list":["a","b"],"mixed":["a",1],"empty":[]})");
  EXPECT_EQ(vc::StringMember(data, "s"), "x");
  EXPECT_EQ(vc::StringMember(data, "n"), std::nullopt);
  EXPECT_EQ(vc::StringMember(data, "missing"), std::nullopt);
  EXPECT_EQ(vc::IntMember(data, "n"), 5);
  EXPECT_EQ(vc::IntMember(data, "s"), std::nullopt);
  EXPECT_EQ(vc::IntMember(data, "f"), std::nullopt);
  EXPECT_EQ(vc::IntMember(data, "big"), std::nullopt) << "beyond a signed 64-bit number";
  EXPECT_EQ(vc::StringsMember(data, "list"), (std::vector<std::string>{"a", "b"}));
  // An empty list is a value and differs from nothing, which stands for a missing or unusable one.
  EXPECT_EQ(vc::StringsMember(data, "empty"), std::vector<std::string>{});
  // One wrong item spoils the whole list; the reader does not return just the "a".
  EXPECT_EQ(vc::StringsMember(data, "mixed"), std::nullopt);
  EXPECT_EQ(vc::StringsMember(data, "s"), std::nullopt);
  // Looking up a name in a JsonCpp string value is an error, so the reader has to check for an
  // object first.
  EXPECT_EQ(vc::StringMember(Json::Value("text"), "s"), std::nullopt) << "data not an object";
  EXPECT_EQ(vc::StringsJson({"a", "b"}), data["list"]);
}

TEST(VoiceControlTest, FramesTravelInTheImLinksEnvelope) {
  Json::Value data(Json::objectValue);
  data[vc::kKeyStreamId] = "abc";
  std::string error;
  const auto frame = im_link::ParseFrame(im_link::BuildFrame(vc::kTypePlay, 3, std::nullopt, data), &error);
  ASSERT_TRUE(frame) << error;
  EXPECT_EQ(frame->type, vc::kTypePlay);
  EXPECT_EQ(frame->rid, 3);
  EXPECT_FALSE(frame->code);
  EXPECT_EQ(vc::StringMember(frame->data, vc::kKeyStreamId), "abc");
  // A rid in quotes is not converted: the whole frame is refused.
  EXPECT_FALSE(im_link::ParseFrame(R"({"type":"play","rid":"3"})", &error));
}

}  // namespace
