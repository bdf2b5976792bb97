// The gift banner's decisions without the toolkit: run or rebuild, the digits of the combo
// number (five slots, junk and out-of-range counts), the amount shown, and a hidden banner
// starting anew.
#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/window/gift_banner_state.h"

namespace {

// Feeds gifts through the banner's queue and checks the step that comes out for each. A test
// enqueues gifts built here, then calls TakeNext, which fills a step saying whether to rebuild the
// banner, which digits to show and whether an amount appears. What a step says depends on the gift
// taken before it, so the order of the gifts matters within one state; Hidden breaks that link.
DaShangInfo Gift(const std::string& boss, const std::string& to, const std::string& gift_id,
                 const std::string& count, const std::string& amount = "1") {
  DaShangInfo info;
  info.boss_token = boss;
  info.user_token = to;
  info.gift_id = gift_id;
  info.count = count;
  info.amount = amount;
  return info;
}

std::string Digits(const GiftBannerState::Step& step) {
  std::string text;
  // An unused slot holds a zero character, shown here as '_', so a count of 12 in five slots reads
  // "12___".
  for (char c : step.digits) text += c ? c : '_';
  return text;
}

// A gift continues the run only if giver, receiver and gift id all match the previous one, so the
// rows can't be reordered. The last two rows both show 99999 and still report changed digits: the
// flag does not mean that the digits differ from the ones before.
TEST(GiftBannerStateTest, ARunChangesTheDigitsAnyOtherGiftRebuilds) {
  GiftBannerState state;
  struct Case {
    const char* what;
    DaShangInfo gift;
    bool rebuild;
    const char* digits;
  } cases[] = {
      {"first", Gift("c", "b", "1", "1"), true, "1____"},
      {"run 2", Gift("c", "b", "1", "2"), false, "2____"},
      {"run 3", Gift("c", "b", "1", "3"), false, "3____"},
      {"run 12", Gift("c", "b", "1", "12"), false, "12___"},
      {"another gift", Gift("c", "b", "2", "1"), true, "1____"},
      {"another giver", Gift("a", "b", "2", "2"), true, "2____"},
      {"another receiver", Gift("a", "c", "2", "3"), true, "3____"},
      {"five digits", Gift("a", "c", "2", "54321"), false, "54321"},
      {"above 99999", Gift("a", "c", "2", "123456"), false, "99999"},
      {"saturating", Gift("a", "c", "2", "99999999999999999999"), false, "99999"},
  };
  for (const Case& c : cases) {
    state.Enqueue(c.gift);
    GiftBannerState::Step step;
    ASSERT_TRUE(state.TakeNext(&step)) << c.what;
    EXPECT_EQ(step.rebuild, c.rebuild) << c.what;
    EXPECT_TRUE(step.digits_changed) << c.what;
    EXPECT_EQ(Digits(step), c.digits) << c.what;
  }
  GiftBannerState::Step none;
  EXPECT_FALSE(state.TakeNext(&none)) << "nothing queued";
}

TEST(GiftBannerStateTest, ACountThatIsNoPositiveNumberKeepsARunsDigitsAndClearsARebuiltOnes) {
  for (const char* junk : {"-5", "abc", "0", ""}) {
    GiftBannerState state;
    // All three wait in the queue together and come out in order: a valid 7, a junk count in the
    // same run, and a junk count from another giver that forces a rebuild.
    state.Enqueue(Gift("c", "b", "1", "7"));
    state.Enqueue(Gift("c", "b", "1", junk));
    state.Enqueue(Gift("x", "b", "1", junk));
    GiftBannerState::Step step;
    ASSERT_TRUE(state.TakeNext(&step));
    ASSERT_TRUE(state.TakeNext(&step));
    EXPECT_FALSE(step.rebuild);
    EXPECT_FALSE(step.digits_changed) << "\"" << junk << "\" leaves the run's digits";
    ASSERT_TRUE(state.TakeNext(&step));
    EXPECT_TRUE(step.rebuild);
    EXPECT_TRUE(step.digits_changed) << "\"" << junk << "\": no old digits on a new banner";
    EXPECT_EQ(Digits(step), "_____");
  }
}

// The number decides whether the amount shows, but the text is shown as received: twenty nines
// appear in full, not cut to the int limit.
TEST(GiftBannerStateTest, TheAmountShowsAboveOneAsReceived) {
  struct Case {
    const char* amount;
    bool shown;
    const char* text;
  } cases[] = {
      {"1", false, ""}, {"10", true, "x10"}, {"3", true, "x3"}, {"-5", false, ""},
      {"abc", false, ""}, {"", false, ""}, {"99999999999999999999", true, "x99999999999999999999"},
  };
  for (const Case& c : cases) {
    GiftBannerState state;
    state.Enqueue(Gift("c", "b", "1", "1", c.amount));
    GiftBannerState::Step step;
    ASSERT_TRUE(state.TakeNext(&step));
    EXPECT_EQ(step.amount_shown, c.shown) << c.amount;
    EXPECT_EQ(step.amount_text, c.text) << c.amount;
  }
}

TEST(GiftBannerStateTest, AfterTheBannerHidTheRunsNextGiftRebuildsIt) {
  GiftBannerState state;
  GiftBannerState::Step step;
  state.Enqueue(Gift("c", "b", "1", "1"));
  ASSERT_TRUE(state.TakeNext(&step));
  // Without this call the next gift would continue the run and just change the digits; its count
  // of 2 still shows on the rebuilt banner.
  state.Hidden();
  state.Enqueue(Gift("c", "b", "1", "2"));
  ASSERT_TRUE(state.TakeNext(&step));
  EXPECT_TRUE(step.rebuild);
  EXPECT_EQ(Digits(step), "2____");
  // A giver without a token never continues anything.
  state.Enqueue(Gift("", "b", "1", "1"));
  state.Enqueue(Gift("", "b", "1", "2"));
  // The first of the two steps is taken only to get past it; the second has the same empty giver
  // and must still rebuild.
  ASSERT_TRUE(state.TakeNext(&step));
  ASSERT_TRUE(state.TakeNext(&step));
  EXPECT_TRUE(step.rebuild);
}

// Leading space is skipped and reading stops at the first non-digit, so "12abc" gives 12; text
// without a leading number gives 0. The lowest int is written as -2147483647 - 1 because
// 2147483648 does not fit an int.
TEST(GiftBannerStateTest, LeadingIntReadsTheStartOfTheTextAndSaturates) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"12abc", 12}, {" 7", 7}, {"-5", -5}, {"abc", 0}, {"", 0},
               {"99999999999999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(GiftBannerState::LeadingInt(c.text), c.value) << c.text;
}

}  // namespace
