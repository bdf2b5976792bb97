// The emoji catalogue: which entries are usable under an allowance, and what the catalogue and
// allowance replies change (and what a refused reply leaves alone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "login/context/app_context.h"
#include "ruzerazo/session/emoji_manager.h"
#include "unit/api/api_test_support.h"

namespace {

// Compared whole against the recorded text, so a changed wording of the toast fails the tests
// below.
constexpr wchar_t kUnlockToast[] = L"您解锁了新的动态表情!";

// An empty price, the default, stands for an emoji that is not sold. The unlocked and bought marks
// are left as RoomEmoji sets them, because the code under test computes them.
RoomEmoji Emoji(const std::string& id, const std::string& need_unlock,
                const std::string& price = "") {
  RoomEmoji emoji;
  emoji.id = id;
  emoji.need_unlock = need_unlock;
  emoji.emojiPrice = price;
  return emoji;
}

// One flag for each entry in list order, so a single comparison checks the length, the order and
// the marks together.
std::vector<int> Unlocked(const std::vector<RoomEmoji>& list) {
  std::vector<int> flags;
  for (const RoomEmoji& emoji : list) flags.push_back(emoji.unlocked);
  return flags;
}

std::vector<int> Bought(const std::vector<RoomEmoji>& list) {
  std::vector<int> flags;
  for (const RoomEmoji& emoji : list) flags.push_back(emoji.bought);
  return flags;
}

// Each case pairs the catalogue's marks with the expected flags. With {"1", "0", "1", "1"} and a
// count of 2, the first entry takes one unlock, the free one takes none, the third takes the
// second unlock and the fourth stays locked: {1, 1, 1, 0}.
TEST(MarkUsableEmojis, FreeEmojisAreAlwaysUnlockedAndDoNotUseUpTheAllowance) {
  // "1" needs the allowance, "0" is free; any other text needs it too.
  const struct {
    const char* name;
    std::vector<std::string> need_unlock;
    int count;
    std::vector<int> unlocked;
  } cases[] = {
      {"nothing allowed", {"1", "0", "1"}, 0, {0, 1, 0}},
      {"free one in the middle", {"1", "0", "1", "1"}, 2, {1, 1, 1, 0}},
      {"no free ones", {"1", "1", "1"}, 2, {1, 1, 0}},
      {"free ones first", {"0", "0", "1", "1"}, 1, {1, 1, 1, 0}},
      {"free ones after the limit", {"1", "1", "0", "1"}, 1, {1, 0, 1, 0}},
      {"allowance beyond the catalogue", {"1", "1"}, 5, {1, 1}},
      {"negative allowance", {"0", "1"}, -1, {1, 0}},
      {"empty mark needs unlocking", {"", "0", ""}, 0, {0, 1, 0}},
      {"empty catalogue", {}, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RoomEmoji> catalogue;
    for (size_t i = 0; i < c.need_unlock.size(); ++i) {
      RoomEmoji emoji = Emoji(std::to_string(i), c.need_unlock[i]);
      // Even positions start at 1 and odd ones at 0. In the "nothing allowed" case this is {1, 0,
      // 1}, the opposite of the expected {0, 1, 0}, so a mark that was merely kept would show.
      emoji.unlocked = 1 - static_cast<int>(i % 2);  // stale marks are recomputed
      catalogue.push_back(emoji);
    }
    EXPECT_EQ(Unlocked(MarkUsableEmojis(catalogue, c.count, {})), c.unlocked);
  }
}

// A purchase and an unlock are separate marks. The allowance is 0 here, so "6" comes out bought
// yet locked, while "9" is unlocked only because it is free.
TEST(MarkUsableEmojis, OnlyPricedEmojisInTheBoughtListAreBought) {
  const std::vector<RoomEmoji> catalogue = {
      Emoji("6", "1", "100"),  // priced and bought
      Emoji("7", "1", ""),     // bought id but not sold: never marked
      Emoji("8", "1", "50"),   // priced, not bought
      Emoji("9", "0", "10"),   // priced, bought twice
  };
  const auto marked = MarkUsableEmojis(catalogue, 0, {"6", "7", "9", "9"});
  EXPECT_EQ(Bought(marked), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(Unlocked(marked), (std::vector<int>{0, 0, 0, 1}));
}

// The catalogue is held by the AppContext singleton and outlives manager_, so it is cleared on
// both sides of a test; otherwise one test's emojis would be seen by the next. The allowance and
// the purchases go with manager_, which is new for each test.
class EmojiManagerTest : public testing::Test {
 protected:
  void SetUp() override { AppContext::GetInstance()->ClearRoomData(); }
  void TearDown() override { AppContext::GetInstance()->ClearRoomData(); }

  // Flush does not empty the recorder: each call returns the toasts since the start of the test.
  // The counts expected below are therefore running totals.
  std::vector<std::wstring> Toasts() {
    std::vector<std::wstring> texts;
    for (const auto& toast : toasts_.Flush()) texts.push_back(toast.text);
    return texts;
  }

  // The arguments are pasted in as raw JSON, so the caller picks the type: R"("1")" sends a
  // string, R"(1)" a number, and "[]" or "null" a purchase list of that form.
  static std::string Allowance(const std::string& get_new, const std::string& count,
                               const std::string& bought) {
    return R"({"code":"8000","result":{"getNewEmoji":)" + get_new + R"(,"emojiCount":)" + count +
           R"(,"buyEmojis":)" + bought + "}}";
  }

  // Members are destroyed in reverse order, so the UI thread outlasts both the recorder and the
  // manager.
  talvo_test::TestUiThread ui_;
  talvo_test::ToastRecorder toasts_;
  EmojiManager manager_;
};

// The replies run on one manager in sequence, so each step also checks that nothing of the
// previous reply is left over.
TEST_F(EmojiManagerTest, AllowanceRepliesReplaceTheCountAndThePurchasesAndToastANewUnlock) {
  EXPECT_EQ(manager_.get_new_emoji(), "0");
  EXPECT_EQ(manager_.emoji_count(), 0);

  manager_.OnGetRoomEmojiCount(true, 200, Allowance(R"("1")", R"("2")", R"([{"emojiId":"6"}])"));
  EXPECT_EQ(manager_.get_new_emoji(), "1");
  EXPECT_EQ(manager_.emoji_count(), 2);
  EXPECT_EQ(manager_.bought_emoji_ids(), std::vector<std::string>{"6"});
  EXPECT_EQ(Toasts(), std::vector<std::wstring>{kUnlockToast});

  // The same purchase twice stands once; a count with trailing text reads its digits; the
  // purchases may come as an object.
  manager_.OnGetRoomEmojiCount(
      true, 200, Allowance(R"("0")", R"("3 today")", R"({"a":{"emojiId":"6"},"b":{"emojiId":8},"c":{"emojiId":"6"}})"));
  EXPECT_EQ(manager_.get_new_emoji(), "0");
  EXPECT_EQ(manager_.emoji_count(), 3);
  // The ids are 6, 8 and 6 again: the repeat is dropped, the first position is kept, and the
  // number 8 is stored as text.
  EXPECT_EQ(manager_.bought_emoji_ids(), (std::vector<std::string>{"6", "8"}));
  EXPECT_EQ(Toasts().size(), 1u) << "no toast for \"0\"";

  // Only exactly "1" toasts; the mark comes again on every reply that carries it.
  for (const char* mark : {R"(1)", R"("true")", R"(" 1")", R"("11")"}) {
    // Of the four marks only the number 1 toasts, as it is read as the text "1". The text " 1" is
    // not trimmed, and "11" is not matched by its first character.
    manager_.OnGetRoomEmojiCount(true, 200, Allowance(mark, "4", "[]"));
  }
  EXPECT_EQ(manager_.get_new_emoji(), "11");
  EXPECT_EQ(manager_.emoji_count(), 4);
  EXPECT_TRUE(manager_.bought_emoji_ids().empty()) << "a purchase no longer listed has run out";
  manager_.OnGetRoomEmojiCount(true, 200, Allowance(R"("0")", "4", R"([{"emojiId":"9"}])"));
  EXPECT_EQ(manager_.bought_emoji_ids(), std::vector<std::string>{"9"});
  EXPECT_EQ(Toasts().size(), 2u) << "the number 1 reads as the text 1";
  // An empty count reads as 0 and null purchases as an empty list; neither makes the reply a
  // refused one, so its "1" still toasts.
  manager_.OnGetRoomEmojiCount(true, 200, Allowance(R"("1")", R"("")", "null"));
  EXPECT_EQ(manager_.emoji_count(), 0);
  EXPECT_EQ(Toasts(), (std::vector<std::wstring>{kUnlockToast, kUnlockToast, kUnlockToast}));
  EXPECT_TRUE(manager_.bought_emoji_ids().empty()) << "a purchase no longer listed has run out";
}

TEST_F(EmojiManagerTest, RefusedOrFailedRepliesToastAndChangeNothing) {
  // The mark is "0", so this accepted reply adds no toast and the four counted below all come from
  // the refusals.
  manager_.OnGetRoomEmojiCount(true, 200, Allowance(R"("0")", R"("2")", R"([{"emojiId":"6"}])"));
  AppContext::GetInstance()->SetEmojiList({Emoji("1", "0")});

  manager_.OnGetRoomEmojiCount(true, 200, R"({"code":"4002","msg":"请重新登录"})");
  // A failed request has no body to take a message from, so the toast is the general connection
  // text.
  manager_.OnGetRoomEmojiCount(false, 0, "");
  manager_.OnGetRoomEmojis(true, 200, R"({"code":"8001","msg":"稍后再试"})");
  // A body that cannot be parsed counts as a refusal: it toasts as well and leaves the stored
  // catalogue in place.
  manager_.OnGetRoomEmojis(true, 200, "not json");

  EXPECT_EQ(manager_.emoji_count(), 2);
  EXPECT_EQ(manager_.bought_emoji_ids(), std::vector<std::string>{"6"});
  ASSERT_EQ(AppContext::GetInstance()->GetEmojiList().size(), 1u);
  EXPECT_EQ(AppContext::GetInstance()->GetEmojiList()[0].id, "1");
  const auto toasts = Toasts();
  EXPECT_EQ(toasts.size(), 4u);
  EXPECT_EQ(toasts[0], L"请重新登录");
  EXPECT_EQ(toasts[1], L"服务器连接失败");
  EXPECT_EQ(toasts[2], L"稍后再试");
}

TEST_F(EmojiManagerTest, CatalogueRepliesReplaceTheListAndTheMarksFollowTheAllowance) {
  manager_.OnGetRoomEmojis(true, 200, R"({"code":"8000","result":[
      {"id":"1","name":"笑","need_unlock":"0","gif_url":"","jpg_url":""},
      {"id":"2","name":"哭","need_unlock":"1"},
      {"id":"3","name":"怒","need_unlock":"1","emojiPrice":"100"},
      {"id":"4","name":"惊","need_unlock":1,"emojiPrice":5}]})");
  std::vector<RoomEmoji> list;
  manager_.GetEmojiList(list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].need_unlock, "1") << "numbers read as text";
  // No allowance reply has come yet, so the count is still 0 and only the free emoji is unlocked.
  EXPECT_EQ(Unlocked(list), (std::vector<int>{1, 0, 0, 0}));

  manager_.OnGetRoomEmojiCount(true, 200, Allowance(R"("0")", R"("1")", R"([{"emojiId":"4"}])"));
  manager_.GetEmojiList(list);
  // The one unlock goes to "2", the first entry that needs it. "4" was bought but stays locked.
  EXPECT_EQ(Unlocked(list), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(Bought(list), (std::vector<int>{0, 0, 0, 1}));
  // The stored catalogue keeps the reader's flags; only the copies are marked.
  EXPECT_EQ(Unlocked(AppContext::GetInstance()->GetEmojiList()), (std::vector<int>{0, 0, 0, 0}));

  // The same object is reused for each lookup, so a miss has to wipe what the previous hit left in
  // it.
  RoomEmoji found;
  manager_.FindEmoji(found, "4");
  EXPECT_EQ(found.name, "惊");
  EXPECT_EQ(found.bought, 1);
  EXPECT_EQ(found.unlocked, 0);
  manager_.FindEmoji(found, "2");
  EXPECT_EQ(found.unlocked, 1);
  // Ids are matched as exact text: "2 " and "02" do not find "2", though both would read as the
  // number 2.
  for (const char* missing : {"5", "", "2 ", "02"}) {
    manager_.FindEmoji(found, missing);
    EXPECT_TRUE(found.id.empty() && found.name.empty() && found.need_unlock.empty() &&
                found.gif_url.empty() && found.jpg_url.empty() && found.emotion_type.empty() &&
                found.emojiPrice.empty() && found.timeSpan.empty())
        << missing;
    EXPECT_EQ(found.unlocked, 0);
    EXPECT_EQ(found.bought, 0);
  }

  // An object result lists its members in key order; anything else empties the catalogue.
  manager_.OnGetRoomEmojis(true, 200,
                           R"({"code":"8000","result":{"b":{"id":"b"},"a":{"id":"a"}}})");
  manager_.GetEmojiList(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "a");
  // The code is a success, so a result of the wrong type replaces the catalogue with an empty one
  // and shows no toast, unlike the refused replies.
  manager_.OnGetRoomEmojis(true, 200, R"({"code":"8000","result":"none"})");
  manager_.GetEmojiList(list);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(Toasts().empty());
}

}  // namespace
