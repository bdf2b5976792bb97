// The messages the client writes, as every member's client reads them: the sound level (319),
// the room tip (412) and the text message's extension.
#include <gtest/gtest.h>

#include <json/reader.h>

#include "ruzerazo/session/room_message_senders.h"

namespace {

// Reading the message back lets the checks look at types and values, whatever the spacing or
// number format of the text.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

TEST(SoundLevelMessage, IsTheCompactEnvelopeWithTheLevelAsARealNumber) {
  // The full text pins the key order too. 12.5 is exact in binary, so it prints without extra
  // digits.
  EXPECT_EQ(BuildSoundLevelMessage("tok-1", 12.5f),
            R"({"data":{"sound":12.5,"userId":"tok-1"},"type":319})");

  const struct {
    std::string token;
    // 0.1f is not 0.1 once widened to double, so the level read back is compared with the widened
    // float and not with a decimal literal.
    float level;
  } cases[] = {{"a", 0.1f}, {"", 0.0f}, {"长\"token\"", 100.0f}, {"b", 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const std::string text = BuildSoundLevelMessage(c.token, c.level);
    // Covers a line break at the end as well, which some JSON writers add.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const Json::Value message = Parse(text);
    ASSERT_TRUE(message["type"].isInt());
    EXPECT_EQ(message["type"].asInt(), 319);
    ASSERT_TRUE(message["data"]["sound"].isDouble()) << text;
    EXPECT_EQ(message["data"]["sound"].asDouble(), static_cast<double>(c.level));
    // The token with quotes and a Chinese character must survive escaping and come back unchanged.
    EXPECT_EQ(message["data"]["userId"].asString(), c.token);
    EXPECT_EQ(message["data"].size(), 2u);
  }
}

TEST(RoomTipMessage, IsTheCompactEnvelopeOfTheText) {
  EXPECT_EQ(BuildRoomTipMessage("房间信息已更新～"), R"({"data":{"msg":"房间信息已更新～"},"type":412})");
  EXPECT_EQ(BuildRoomTipMessage("a\"b"), R"({"data":{"msg":"a\"b"},"type":412})");
}

TEST(TextMessageExt, DescribesTheSenderWithTheRankingAndAdminMarks) {
  AccountInfo account;
  account.token = "tok-1";
  account.avatar = "http://pic/1.png";
  account.nickname = "小鹿";
  account.gender = "1";
  account.wekNo = "800001";
  account.birthday = "1995-05-05";
  account.isGod = 1;
  account.diamondVipLevel = "3";
  // Keys are sorted by byte value, which puts "isTop" before "is_admin". The nickname goes out
  // under two keys, and is_god is a number while the other marks are text.
  EXPECT_EQ(BuildTextMessageExt(account, false, false),
            R"({"avatar":"http://pic/1.png","birthday":"1995-05-05","diamond_vip_level_v2":"3","gender":"1",)"
            R"("isTop":"0","is_admin":"0","is_god":1,"name":"小鹿","nickname":"小鹿","superManager":"0",)"
            R"("userId":"tok-1","wek_no":"800001"})");

  struct Case {
    bool top;
    bool admin;
    const char* is_top;
    const char* is_admin;
  };
  // With the call above, these cover all four combinations of the two flags, so a swapped pair of
  // arguments would show.
  for (const Case c : {Case{true, false, "1", "0"}, Case{false, true, "0", "1"}, Case{true, true, "1", "1"}}) {
    const Json::Value ext = Parse(BuildTextMessageExt(AccountInfo{}, c.top, c.admin));
    EXPECT_EQ(ext["isTop"].asString(), c.is_top);
    EXPECT_EQ(ext["is_admin"].asString(), c.is_admin);
    // The admin flag does not carry over to superManager.
    EXPECT_EQ(ext["superManager"].asString(), "0");
    ASSERT_TRUE(ext["is_god"].isInt());
    EXPECT_EQ(ext["is_god"].asInt(), 0);
    EXPECT_EQ(ext["name"], ext["nickname"]);
    // An empty account still writes all twelve keys; empty fields are not left out.
    EXPECT_EQ(ext.size(), 12u);
  }
}

}  // namespace
