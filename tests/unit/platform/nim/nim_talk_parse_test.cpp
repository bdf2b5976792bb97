// The wrapper's reading of a message as the SDK hands it over: whatever a sender put in the
// server extension or the numbers, the message is read, never the program ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/nim/wrapper/nim_talk.h"

namespace {

TEST(NimTalkParseTest, AServerExtensionThatIsAnObjectIsReadAsOne) {
  nim::IMMessage msg;
  ASSERT_TRUE(nim::ParseMessage(std::string(R"({"msg_body":"hi","server_ext":"{\"a\":1}"})"), &msg));
  EXPECT_EQ(msg.content_, "hi");
  ASSERT_TRUE(msg.msg_setting_.server_ext_.isObject());
  EXPECT_EQ(msg.msg_setting_.server_ext_["a"].asInt(), 1);
}

TEST(NimTalkParseTest, AHostileServerExtensionOrTimeLeavesTheMessageReadable) {
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  Json::Value json(Json::objectValue);
  json["msg_body"] = "still here";
  json["time"] = Json::UInt64(18446744073709551615ULL);
  for (const std::string& ext : {deep, "{\"x\":" + deep + "}", std::string(1001, '{')}) {
    json["server_ext"] = ext;
    nim::IMMessage msg;
    ASSERT_TRUE(nim::ParseMessage(json, &msg));
    EXPECT_EQ(msg.content_, "still here");
    EXPECT_EQ(msg.timetag_, 0);
    // Kept as the text it was: the program shows no extension it cannot read.
    EXPECT_EQ(msg.msg_setting_.server_ext_.asString(), ext);
  }
}

}  // namespace
