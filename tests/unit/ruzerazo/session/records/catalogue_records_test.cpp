/*
 * Builds the two catalogue records from JSON fixtures and compares the fields one by one. Texts
 * come out as strings whatever JSON type they had, while a few integer flags keep their default
 * even when the JSON carries a value for them.
 */
#include <gtest/gtest.h>

#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_emoji.h"
#include "json_test_util.h"

namespace {

// The fixture mixes strings, numbers and a boolean on purpose: 3 becomes "3", 101 becomes "101"
// and true becomes "true".
TEST(GiftInfo, SixteenTextsFromTheirKeysAndNeverFree) {
  const GiftInfo gift(ParseFixture(R"({
    "createTime": "ct", "doublehitTime": 3, "doublethreTime": "dt", "gifImg": "gi",
    "giftImg": "gm", "giftPrice": "20", "giftSort": 1, "giftTitle": "玫瑰", "id": 101,
    "isDoublehit": "1", "status": true, "type": "t", "animationType": "at",
    "animationUrl": "au", "isFullscreen": "0", "isAvailable": "1", "free": 1})"));
  EXPECT_EQ(gift.createTime, "ct");
  EXPECT_EQ(gift.doublehitTime, "3");
  EXPECT_EQ(gift.doublethreTime, "dt");
  EXPECT_EQ(gift.gifImg, "gi");
  EXPECT_EQ(gift.giftImg, "gm");
  EXPECT_EQ(gift.giftPrice, "20");
  EXPECT_EQ(gift.giftSort, "1");
  EXPECT_EQ(gift.giftTitle, "玫瑰");
  EXPECT_EQ(gift.id, "101");
  EXPECT_EQ(gift.isDoublehit, "1");
  EXPECT_EQ(gift.status, "true");
  EXPECT_EQ(gift.type, "t");
  EXPECT_EQ(gift.animationType, "at");
  EXPECT_EQ(gift.animationUrl, "au");
  EXPECT_EQ(gift.isFullscreen, "0");
  EXPECT_EQ(gift.isAvailable, "1");
  // The fixture says 1, so 0 here shows that the key is not read.
  EXPECT_EQ(gift.free, 0);
}

// The price goes through an integer before it becomes text again, so any fraction is cut, not
// rounded: 9.99 gives "9". Spaces and leading zeros vanish too, " 007 " giving "7", and text
// without digits, null or a missing key gives "0".
TEST(GiftInfo, PriceKeepsItsLeadingInteger) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"giftPrice":"12.5"})", "12"}, {R"({"giftPrice":"abc"})", "0"},
      {R"({})", "0"},                    {R"({"giftPrice":null})", "0"},
      {R"({"giftPrice":30})", "30"},     {R"({"giftPrice":" 007 "})", "7"},
      {R"({"giftPrice":9.99})", "9"},    {R"({"giftPrice":"-3"})", "-3"},
  };
  for (const auto& [json, price] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(GiftInfo(ParseFixture(json)).giftPrice, price);
  }
  // Only reading JSON normalises the price; a default record keeps it empty, which differs from
  // the "0" read from {}.
  EXPECT_EQ(GiftInfo().giftPrice, "");
}

TEST(RoomEmoji, TextsFromTheirKeysFlagsNotRead) {
  const RoomEmoji emoji(ParseFixture(R"({
    "id": 5, "name": "笑", "need_unlock": "0", "unlocked": 1, "gif_url": "g", "jpg_url": "j",
    "emotion_type": 2, "emojiPrice": "", "timeSpan": "ts", "bought": 1})"));
  EXPECT_EQ(emoji.id, "5");
  EXPECT_EQ(emoji.name, "笑");
  EXPECT_EQ(emoji.need_unlock, "0");
  // Like bought below, this stays 0 although the fixture sends 1, whereas need_unlock is read as
  // text.
  EXPECT_EQ(emoji.unlocked, 0);
  EXPECT_EQ(emoji.gif_url, "g");
  EXPECT_EQ(emoji.jpg_url, "j");
  EXPECT_EQ(emoji.emotion_type, "2");
  EXPECT_EQ(emoji.emojiPrice, "");
  EXPECT_EQ(emoji.timeSpan, "ts");
  EXPECT_EQ(emoji.bought, 0);
}

}  // namespace
