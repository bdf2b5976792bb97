// The wrapper's reading of a message as the SDK hands it over: whatever a sender put in the
// server extension or the numbers, the message is read, never the program ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/json_reader.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/nim/wrapper/nim_session.h"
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

// ---- Whole numbers past a signed 64-bit one ---------------------------------------------------

// Texts of numbers the JSON library reads but a signed 64-bit number cannot hold (and two
// that it can, at its ends): read as "no time" or "no id", never thrown on.
struct HugeNumber {
  const char* text;
  bool fits;  // a signed 64-bit number holds it
};
constexpr HugeNumber kHugeNumbers[] = {
    {"9223372036854775808", false},   // 2^63
    {"18446744073709551615", false},  // 2^64 - 1
    {"1e19", false},
    {"1e300", false},
    {"-1e300", false},
    {"-9223372036854775809", true},  // read as a double: -2^63 exactly
    {"9223372036854775807", true},
};

std::string WithNumber(std::string json, const char* number) {
  const std::size_t at = json.find('#');
  return json.replace(at, 1, number);
}

TEST(NimWrapperNumbersTest, TimesAndIdsPastSigned64BitsAreReadAsNoneByEveryRecord) {
  for (const HugeNumber& n : kHugeNumbers) {
    SCOPED_TRACE(n.text);
    const nim::SendMessageArc ack =
        nim::Talk::ParseSendAck(WithNumber(R"({"msg_id":"m","rescode":200,"msg_timetag":#})", n.text));
    EXPECT_EQ(ack.msg_id_, "m");
    EXPECT_EQ(ack.msg_timetag_ != 0, n.fits);
    const nim::MessageStatusChangedResult status = nim::MsgLog::ParseStatusChanged(
        200, WithNumber(R"({"talk_id":"t","msg_timetag":#,"status":1})", n.text));
    ASSERT_EQ(status.results_.size(), 1u);
    EXPECT_EQ(status.results_.front().talk_id_, "t");
    EXPECT_EQ(status.results_.front().msg_timetag_ != 0, n.fits);
    const nim::SessionData session =
        nim::Session::ParseSessionData(WithNumber(R"({"id":"s","msg_time":#})", n.text));
    EXPECT_EQ(session.id_, "s");
    EXPECT_EQ(session.msg_timetag_ != 0, n.fits);
    nim_ruzerazo::RuzeRazoInfo room;
    room.ParseFromJsonValue(*nbase::ReadJson(WithNumber(R"({"id":#,"name":"r"})", n.text)));
    EXPECT_EQ(room.name_, "r");
    EXPECT_EQ(room.id_ != 0, n.fits);
    nim_ruzerazo::RuzeRazoMessage msg;
    msg.ParseFromJsonValue(*nbase::ReadJson(WithNumber(R"({"time":#,"msg_body":"b"})", n.text)));
    EXPECT_EQ(msg.msg_body_, "b");
    EXPECT_EQ(msg.timetag_ != 0, n.fits);
  }
}

}  // namespace
