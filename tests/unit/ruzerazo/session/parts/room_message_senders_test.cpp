// The sound-level message (319) as every member's client reads it.
#include <gtest/gtest.h>

#include <json/reader.h>

#include "ruzerazo/session/room_message_senders.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

TEST(SoundLevelMessage, IsTheCompactEnvelopeWithTheLevelAsARealNumber) {
  EXPECT_EQ(BuildSoundLevelMessage("tok-1", 12.5f),
            R"({"data":{"sound":12.5,"userId":"tok-1"},"type":319})");

  const struct {
    std::string token;
    float level;
  } cases[] = {{"a", 0.1f}, {"", 0.0f}, {"长\"token\"", 100.0f}, {"b", 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const std::string text = BuildSoundLevelMessage(c.token, c.level);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const Json::Value message = Parse(text);
    ASSERT_TRUE(message["type"].isInt());
    EXPECT_EQ(message["type"].asInt(), 319);
    ASSERT_TRUE(message["data"]["sound"].isDouble()) << text;
    EXPECT_EQ(message["data"]["sound"].asDouble(), static_cast<double>(c.level));
    EXPECT_EQ(message["data"]["userId"].asString(), c.token);
    EXPECT_EQ(message["data"].size(), 2u);
  }
}

}  // namespace
