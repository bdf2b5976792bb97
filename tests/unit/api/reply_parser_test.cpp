// The two reply envelopes and the toasts they show.
#include <gtest/gtest.h>

#include <string>

#include "api/reply_parser.h"
#include "unit/api/api_test_support.h"

namespace {

using talvo_test::TestUiThread;
using talvo_test::ToastRecorder;

// Drives ParseReply and ParseRoomReply with literal replies and checks the return value, the
// output arguments and the toasts recorded. Both parsers share one pattern: success fills the JSON
// output, while refusal leaves it alone and reports a code and message. The fixture keeps a UI
// thread and a toast recorder alive around each test, with the thread built first and destroyed
// last. The recorder accumulates, so checks within a test must allow for earlier toasts.
class ReplyParserTest : public testing::Test {
 protected:
  TestUiThread ui_;
  ToastRecorder toasts_;
};

struct Outcome {
  bool parsed;
  std::string code;
  std::string msg;
  std::wstring toast;  // "" when none
};

// Runs one reply with toasts enabled and gathers what came out. A toast with empty text and no
// toast at all both give an empty string.
Outcome ParseMain(bool ok, const std::string& reply, Json::Value& result, ToastRecorder& toasts) {
  std::string code, msg;
  const size_t before = toasts.Flush().size();
  const bool parsed = ParseReply(ok, reply, result, true, code, msg);
  const auto shown = toasts.Flush();
  // Flush returns earlier toasts too, so only a grown count means this call showed one. Without
  // the comparison, a silent case would report the previous case's text.
  return {parsed, code, msg, shown.size() > before ? shown.back().text : L""};
}

TEST_F(ReplyParserTest, MainEnvelopeOutcomes) {
  // Codes are compared as text: the number 8000 becomes "8000" and succeeds, while 8000.5 becomes
  // "8000.5" and is refused. A missing msg falls back to the code, and objects, arrays and null
  // read as empty.
  const struct {
    const char* name;
    bool ok;
    std::string reply;
    Outcome expected;
  } cases[] = {
      {"transport failure", false, R"({"code":"8000"})", {false, "", "", L"服务器连接失败"}},
      {"not json", true, "<html>502</html>", {false, "", "", L"数据解析错误"}},
      {"array root", true, R"([{"code":"8000"}])", {false, "", "", L"数据解析错误"}},
      {"empty reply", true, "", {false, "", "", L"数据解析错误"}},
      {"refused without msg", true, R"({"code":"8001"})", {false, "8001", "8001", L"8001"}},
      {"refused with msg", true, R"({"code":"US0002","msg":"US0002"})",
       {false, "US0002", "US0002", L"US0002"}},
      {"readable msg", true, R"({"code":"8001","msg":"房间不存在"})",
       {false, "8001", "房间不存在", L"房间不存在"}},
      {"numeric code", true, R"({"code":8000,"result":{"a":1}})", {true, "8000", "", L""}},
      // Whatever JSON type "code" and "msg" carry, reading them never throws.
      {"object code", true, R"({"code":{"x":1},"msg":[1,2]})", {false, "", "", L""}},
      {"array code", true, R"({"code":[8000],"msg":{"m":1}})", {false, "", "", L""}},
      {"bool code", true, R"({"code":true,"msg":7})", {false, "true", "7", L"7"}},
      {"null code", true, R"({"code":null,"msg":null})", {false, "", "", L""}},
      {"real code", true, R"({"code":8000.5,"msg":false})", {false, "8000.5", "false", L"false"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value result = "untouched";
    const Outcome got = ParseMain(c.ok, c.reply, result, toasts_);
    EXPECT_EQ(got.parsed, c.expected.parsed);
    EXPECT_EQ(got.code, c.expected.code);
    EXPECT_EQ(got.msg, c.expected.msg);
    EXPECT_EQ(got.toast, c.expected.toast);
    // The caller's value must survive a failed parse, so the sentinel has to come back unchanged.
    if (!got.parsed) { EXPECT_EQ(result, Json::Value("untouched")); }
  }
}

TEST_F(ReplyParserTest, SuccessTakesTheResultOrNull) {
  Json::Value result;
  std::string code, msg;
  ASSERT_TRUE(ParseReply(true, R"({"code":"8000","msg":"ok","result":[1,"a"]})", result, true,
                         code, msg));
  EXPECT_EQ(result.size(), 2u);
  // The reply carries "ok", but a success does not pass its message on.
  EXPECT_EQ(msg, "");

  // A stale value shows that a success without "result" overwrites the output with null instead of
  // leaving it.
  result = "something";
  ASSERT_TRUE(ParseReply(true, R"({"code":"8000"})", result, true, code, msg));
  EXPECT_TRUE(result.isNull());
}

TEST_F(ReplyParserTest, NoToastWhenNotAsked) {
  Json::Value result;
  std::string code, msg;
  EXPECT_FALSE(ParseReply(false, "", result, false, code, msg));
  EXPECT_FALSE(ParseReply(true, "x", result, false, code, msg));
  EXPECT_FALSE(ParseReply(true, R"({"code":"8001"})", result, false, code, msg));
  EXPECT_FALSE(ParseRoomReply(true, R"({"mcode":"R00014"})", result, false, code, msg));
  EXPECT_TRUE(toasts_.Flush().empty());
}

TEST_F(ReplyParserTest, ToastsShowOnTheUiThreadForTwoSeconds) {
  Json::Value result;
  std::string code, msg;
  ParseReply(false, "", result, true, code, msg);
  // Must be an ASSERT, because shown[0] below needs at least one entry.
  ASSERT_TRUE(toasts_.WaitFor(1));
  const auto shown = toasts_.Flush();
  EXPECT_TRUE(shown[0].on_ui_thread);
  EXPECT_EQ(shown[0].duration_ms, 2000);
}

TEST_F(ReplyParserTest, RoomEnvelope) {
  Json::Value data = "untouched";
  std::string mcode, msg;
  ASSERT_TRUE(ParseRoomReply(true, R"({"mcode":"200","data":{"roomId":"7"}})", data, true, mcode,
                             msg));
  EXPECT_EQ(data["roomId"].asString(), "7");
  EXPECT_EQ(mcode, "200");

  data = "untouched";
  mcode.clear();
  EXPECT_FALSE(ParseRoomReply(true, R"({"mcode":"R00014"})", data, true, mcode, msg));
  EXPECT_EQ(mcode, "R00014");
  EXPECT_EQ(msg, "R00014");
  EXPECT_EQ(data, Json::Value("untouched"));
  // The main envelope's "code" means nothing here.
  mcode.clear();
  msg.clear();
  EXPECT_FALSE(ParseRoomReply(true, R"({"code":"8000","data":{}})", data, false, mcode, msg));
  EXPECT_EQ(mcode, "");
  const auto shown = toasts_.Flush();
  // Only the refusal that asked for a toast counts: the success showed none and the last call
  // passed false.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"R00014");
}

TEST_F(ReplyParserTest, AbsurdNestingIsNotJson) {
  // The brackets balance, and an array root is refused at any depth, so the point is that 100000
  // levels still end in a plain false, not an exception or an exhausted stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Json::Value result;
  std::string code, msg;
  EXPECT_FALSE(ParseReply(true, deep, result, false, code, msg));
}

}  // namespace
