// The one-to-one message check both ends of the IM link share: what a sender may hand over, and
// what a delivered message must carry.
#include <gtest/gtest.h>

#include <string>

#include "platform/nim/protocol/im_talk_message.h"
#include "platform/nim/protocol/im_talk_protocol.h"

namespace {

namespace talk = im_talk;

// Checks ReadOutgoing and ReadDelivered, which take a JSON message and give back either a cleaned
// copy or an error code with a text. The tests start from the smallest valid message, built here
// for sending and extended by Delivered for receiving, and change one thing at a time to see
// whether it is still accepted. The size tests then probe the limit from both sides, counting
// bytes as they are escaped for the link.
Json::Value Outgoing() {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgToType] = 0;
  msg[talk::kMsgToAccid] = "peer";
  msg[talk::kMsgClientId] = "id-1";
  msg[talk::kMsgType] = 0;
  msg[talk::kMsgBody] = "hello";
  return msg;
}

// Adds the fields a receiver requires on top of a sendable message. The time is in 64 bits because
// a millisecond value such as 1700000000123 does not fit in an int.
Json::Value Delivered() {
  Json::Value msg = Outgoing();
  msg[talk::kMsgFromId] = "me";
  msg[talk::kMsgTime] = Json::Int64(1700000000123);
  msg[talk::kMsgFeature] = 0;
  return msg;
}

TEST(ImTalkMessage, AWellFormedMessageIsKeptWithItsOwnKeysOnly) {
  Json::Value msg = Outgoing();
  // The extension is an opaque text: it has to be a string, but it is not parsed, so broken JSON
  // passes through unchanged.
  msg[talk::kMsgServerExt] = "not json {";
  msg[talk::kMsgOffline] = false;
  msg["smuggled"] = "dropped";
  msg[talk::kMsgFromId] = "someone else";  // a sender does not name himself
  const auto check = talk::ReadOutgoing(msg);
  ASSERT_TRUE(check.msg) << check.error;
  EXPECT_EQ((*check.msg)[talk::kMsgServerExt].asString(), "not json {");
  EXPECT_FALSE((*check.msg)[talk::kMsgOffline].asBool());
  EXPECT_FALSE(check.msg->isMember("smuggled"));
  EXPECT_FALSE(check.msg->isMember(talk::kMsgFromId));
  // The stray keys set above are still in the message, so this also shows that they are dropped
  // without causing a refusal.
  for (int type : {0, 10, 100}) {
    msg[talk::kMsgType] = type;
    EXPECT_TRUE(talk::ReadOutgoing(msg).msg) << type;
  }
}

TEST(ImTalkMessage, MistypedIncompleteAndOversizedMessagesAreRefusedWithTheirCode) {
  struct Case {
    const char* what;
    const char* key;
    Json::Value value;  // null: the key is removed
    int code;
  };
  const Case cases[] = {
      {"no receiver", talk::kMsgToAccid, Json::Value(), talk::kCodeBadMessage},
      {"empty receiver", talk::kMsgToAccid, "", talk::kCodeBadMessage},
      {"receiver a number", talk::kMsgToAccid, 5, talk::kCodeBadMessage},
      {"no client id", talk::kMsgClientId, Json::Value(), talk::kCodeBadMessage},
      {"type a text", talk::kMsgType, "0", talk::kCodeBadMessage},
      {"no type", talk::kMsgType, Json::Value(), talk::kCodeBadMessage},
      {"type 5", talk::kMsgType, 5, talk::kCodeBadMessage},
      {"team session", talk::kMsgToType, 1, talk::kCodeBadMessage},
      {"body a number", talk::kMsgBody, 1, talk::kCodeBadMessage},
      {"server_ext an object", talk::kMsgServerExt, Json::Value(Json::objectValue),
       talk::kCodeBadMessage},
      {"flag a number", talk::kMsgOffline, 1, talk::kCodeBadMessage},
      {"body too large", talk::kMsgBody, std::string(talk::kMaxMessageBytes + 1, 'x'),
       talk::kCodeTooLarge},
  };
  for (const Case& c : cases) {
    // Starting from a fresh valid message leaves the case's own change as the sole reason for a
    // refusal.
    Json::Value msg = Outgoing();
    if (c.value.isNull()) msg.removeMember(c.key);
    else msg[c.key] = c.value;
    const auto check = talk::ReadOutgoing(msg);
    EXPECT_FALSE(check.msg) << c.what;
    EXPECT_EQ(check.code, c.code) << c.what;
    EXPECT_FALSE(check.error.empty()) << c.what;
  }
  // Input that is not an object must be refused before its keys are looked up, since jsoncpp does
  // not allow looking up a key on a text or an array.
  EXPECT_EQ(talk::ReadOutgoing(Json::Value("text")).code, talk::kCodeBadMessage);
  EXPECT_EQ(talk::ReadOutgoing(Json::Value(Json::arrayValue)).code, talk::kCodeBadMessage);
}

TEST(ImTalkMessage, TheSizeLimitCountsBodyAttachmentAndExtensionTogether) {
  Json::Value msg = Outgoing();
  // Integer division may leave a remainder, which the extension takes up below. With a limit of
  // 100, the parts would be 33, 33 and 34, exactly the limit.
  const std::size_t third = talk::kMaxMessageBytes / 3;
  msg[talk::kMsgBody] = std::string(third, 'b');
  msg[talk::kMsgAttach] = std::string(third, 'a');
  msg[talk::kMsgServerExt] = std::string(talk::kMaxMessageBytes - 2 * third, 'e');
  // A total equal to the limit is accepted. The receiver and client id are present as well, so
  // they do not count towards it.
  EXPECT_TRUE(talk::ReadOutgoing(msg).msg);
  // One more byte tips the total over, although each text alone is far below the limit.
  msg[talk::kMsgServerExt] = msg[talk::kMsgServerExt].asString() + "e";
  EXPECT_EQ(talk::ReadOutgoing(msg).code, talk::kCodeTooLarge);
}

// The limit is on the bytes the link carries: a character past ASCII goes out as \uXXXX (6
// bytes for a CJK character of 3), a quote or a backslash escaped (2), a control character as
// \u00XX (6). Counted in raw bytes, a 42,000-byte CJK text passed and its frame ended the link.
TEST(ImTalkMessage, TheSizeLimitCountsTextsAsTheLinkCarriesThem) {
  const auto repeat = [](const std::string& unit, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += unit;
    return text;
  };
  const std::size_t max = talk::kMaxMessageBytes;
  struct Case {
    const char* what;
    std::string body;
    bool fits;
  };
  // The "one past" cases rely on the limit being divisible by 6 and by 2; otherwise the division
  // rounds down and the extra "x" could still fit. The 14000 CJK characters are 42,000 raw bytes
  // but 84,000 on the link.
  const Case cases[] = {
      {"CJK at the limit", repeat("中", max / 6), true},
      {"CJK one past", repeat("中", max / 6) + "x", false},
      {"CJK of 42,000 bytes", repeat("中", 14000), false},
      {"quotes at the limit", repeat("\"", max / 2), true},
      {"quotes one past", repeat("\"", max / 2) + "x", false},
      {"control characters", repeat("\x01", max / 6 + 1), false},
  };
  for (const Case& c : cases) {
    Json::Value msg = Outgoing();
    msg[talk::kMsgBody] = c.body;
    const auto check = talk::ReadOutgoing(msg);
    EXPECT_EQ(static_cast<bool>(check.msg), c.fits) << c.what;
    // The code is checked for refusals only, and it must name the size, so a text refused for
    // another reason does not pass as too large.
    if (!c.fits) EXPECT_EQ(check.code, talk::kCodeTooLarge) << c.what;
  }
}

TEST(ImTalkMessage, ADeliveredMessageNeedsSenderTimeAndFeature) {
  const auto good = talk::ReadDelivered(Delivered());
  ASSERT_TRUE(good.msg) << good.error;
  EXPECT_EQ((*good.msg)[talk::kMsgFromId].asString(), "me");
  EXPECT_EQ((*good.msg)[talk::kMsgTime].asInt64(), 1700000000123);
  struct Case {
    const char* key;
    Json::Value value;
  };
  // A null value removes the key. The client type differs from the others: Delivered leaves it out
  // and is accepted, so it is optional, but when present it may not be a text. A time of 0 is
  // refused just like a missing one.
  const Case cases[] = {{talk::kMsgFromId, Json::Value()}, {talk::kMsgFromId, ""},
                        {talk::kMsgTime, "yesterday"},     {talk::kMsgTime, 0},
                        {talk::kMsgTime, Json::Value()},   {talk::kMsgFeature, Json::Value()},
                        {talk::kMsgFeature, "0"},          {talk::kMsgFromClientType, "pc"}};
  for (const Case& c : cases) {
    Json::Value msg = Delivered();
    if (c.value.isNull()) msg.removeMember(c.key);
    else msg[c.key] = c.value;
    // The key and value are printed because several cases share a key; a removed key shows as
    // null.
    EXPECT_FALSE(talk::ReadDelivered(msg).msg) << c.key << " " << c.value.toStyledString();
  }
}

}  // namespace
