// The plain rules of the emoji panel and the rank lists: what a chosen emoji does, the purchase
// box's text, a tile's look, the local stickers' ids, the rank throttle on the window's clock,
// the entries read from a rank reply and who heads a list.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <string>
#include <vector>

#include "ruzerazo/window/emoji_choice.h"
#include "ruzerazo/window/emoji_form.h"
#include "ruzerazo/window/rank_lists_state.h"

namespace {

// Checks plain functions against tables of inputs and expected results, with no panel or network
// involved. This helper builds the emoji for the choice, purchase text and tile tests, which vary
// just price, lock, purchase and type; an empty price means free, and type "1" is a game emoji.
// The rank tests need no such helper: they feed times to a throttle and parsed JSON to the entry
// reader, whose result then goes to the check of who heads the list.
RoomEmoji Emoji(const char* price, bool unlocked, bool bought, const char* type = "0") {
  RoomEmoji emoji;
  emoji.id = "7";
  emoji.name = "鼓掌";
  emoji.emojiPrice = price;
  emoji.emotion_type = type;
  emoji.timeSpan = "7";
  emoji.unlocked = unlocked;
  emoji.bought = bought;
  return emoji;
}

TEST(EmojiChoiceTest, EachEmojiGoesItsOwnWay) {
  struct Case {
    const char* what;
    std::wstring id;
    bool found;
    RoomEmoji emoji;
    EmojiAction action;
  };
  // The rows fix the order of the decisions: the reload id first, then a missing or locked emoji,
  // then price and purchase, and the game type last. So a locked emoji priced 30 is refused rather
  // than offered, and an unbought game emoji is sold before it can be played.
  const std::vector<Case> cases = {
      {"the reload button", L"download", false, RoomEmoji(), EmojiAction::kReload},
      {"not in the catalogue (a local sticker)", L"face001", false, RoomEmoji(), EmojiAction::kLocked},
      {"locked", L"7", true, Emoji("", false, false), EmojiAction::kLocked},
      {"priced and locked: the toast, not the box", L"7", true, Emoji("30", false, false), EmojiAction::kLocked},
      {"priced, bought", L"7", true, Emoji("30", true, true), EmojiAction::kSendBought},
      {"priced, not bought", L"7", true, Emoji("30", true, false), EmojiAction::kOfferBuy},
      {"a free game emoji", L"7", true, Emoji("", true, false, "1"), EmojiAction::kGame},
      {"a priced game emoji is sold first", L"7", true, Emoji("30", true, false, "1"), EmojiAction::kOfferBuy},
      {"a free plain emoji", L"7", true, Emoji("", true, false), EmojiAction::kSendFree},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseEmojiAction(c.id, c.found, c.emoji), c.action) << c.what;
}

TEST(EmojiChoiceTest, ThePurchaseTextSaysDaysOrForEverAndKeepsLongNamesWhole) {
  RoomEmoji emoji = Emoji("30", true, false);
  emoji.name = "X";
  EXPECT_EQ(EmojiBuyText(emoji), L"30钻石可以解锁 \"X\" 7天，确定解锁该表情吗？");
  emoji.timeSpan = "永久";
  EXPECT_EQ(EmojiBuyText(emoji), L"30钻石可以永久解锁 \"X\" ，确定解锁该表情吗？");
  // 301 characters, with a different last one, so that a cut anywhere in the name would show.
  emoji.name = std::string(300, 'n') + "尾";
  const std::wstring text = EmojiBuyText(emoji);
  EXPECT_NE(text.find(std::wstring(300, L'n') + L"尾\""), std::wstring::npos) << "not cut at 260";
  EXPECT_TRUE(text.ends_with(L"确定解锁该表情吗？"));
}

TEST(EmojiPanelRulesTest, TilesAreDimmedWhileLockedAndMarkedWhileNotBought) {
  struct Case {
    RoomEmoji emoji;
    bool dimmed, lock_mark;
  };
  // A tile is dimmed when it is locked or when it has a price and is not bought. The mark needs
  // the second reason on an unlocked tile, so the last row, bought but locked, is dimmed without
  // it.
  for (const Case& c : std::vector<Case>{{Emoji("", true, false), false, false},
                                         {Emoji("", false, false), true, false},
                                         {Emoji("10", true, false), true, true},
                                         {Emoji("10", true, true), false, false},
                                         {Emoji("10", false, true), true, false}}) {
    const EmojiTileLook look = PlanEmojiTile(c.emoji);
    EXPECT_EQ(look.dimmed, c.dimmed) << c.emoji.emojiPrice << c.emoji.unlocked << c.emoji.bought;
    EXPECT_EQ(look.lock_mark, c.lock_mark) << c.emoji.emojiPrice << c.emoji.unlocked << c.emoji.bought;
  }
  // The number is padded with zeros to three digits.
  EXPECT_EQ(StickerId(L"face", 7), L"face007");
  EXPECT_EQ(StickerId(L"face", 123), L"face123");
  EXPECT_EQ(StickerPicturePath(L"/opt/talvo/", L"face", 1), L"/opt/talvo/res/stickers/face/face001.png");
}

TEST(RankListsTest, OneRequestPerListEveryTenSecondsOfTheWindowsClock) {
  RankThrottle throttle;
  EXPECT_TRUE(throttle.TryTake(100));
  EXPECT_FALSE(throttle.TryTake(100));
  // A refused try does not restart the wait: the ten seconds run from the request granted at 100,
  // so 110 is granted, and 115 is then measured from 110.
  EXPECT_FALSE(throttle.TryTake(109));
  EXPECT_TRUE(throttle.TryTake(110));
  EXPECT_FALSE(throttle.TryTake(115));
  RankThrottle other;
  EXPECT_TRUE(other.TryTake(0)) << "a fresh window asks at once, even at its clock's 0";
}

TEST(RankListsTest, EntriesAreTheReplysObjectsAtMostTwenty) {
  const auto parse = [](const char* text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
  };
  EXPECT_TRUE(ReadRankEntries(parse("null")).empty());
  EXPECT_TRUE(ReadRankEntries(parse("\"list\"")).empty());
  EXPECT_TRUE(ReadRankEntries(parse("[]")).empty());
  // Of the six elements just the two objects survive, in their order; the number, text, null and
  // nested array are skipped without ending the read.
  const auto mixed = ReadRankEntries(parse(R"([1, "x", {"token":"a","money":"5"}, null, [], {"token":"b"}])"));
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].token, "a");
  EXPECT_EQ(mixed[0].money, "5");
  // The text names "2" first, yet "1" comes out first, because jsoncpp keeps an object's members
  // sorted by key.
  const auto object = ReadRankEntries(parse(R"({"2":{"token":"b"},"1":{"token":"a"}})"));
  ASSERT_EQ(object.size(), 2u);
  EXPECT_EQ(object[0].token, "a") << "an object's members in key order";
  Json::Value many(Json::arrayValue);
  for (int i = 0; i < 30; ++i) many.append(parse(R"({"token":"t"})"));
  EXPECT_EQ(ReadRankEntries(many).size(), 20u);

  EXPECT_TRUE(HeadsRankList(mixed, "a"));
  EXPECT_FALSE(HeadsRankList(mixed, "b")) << "only the first";
  EXPECT_FALSE(HeadsRankList({}, "a")) << "an empty list is headed by nobody";
  // Both tokens are empty and equal here, so equality alone is not enough to head a list.
  EXPECT_FALSE(HeadsRankList(ReadRankEntries(parse(R"([{"token":""}])")), "")) << "no own token";
}

}  // namespace
