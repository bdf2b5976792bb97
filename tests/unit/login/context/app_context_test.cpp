/*
 * Checks the process-wide AppContext, which holds the gift, free gift and emoji lists of a room
 * next to the account, the udid, the admin count and the charm flag of the session. Tests set
 * values through its setters and look at the copies its getters return, including what
 * ClearRoomData removes and what a new login replaces. Because all tests share the one instance,
 * the fixture clears part of it around each test and the tests put back the rest. One test reads
 * while a second thread writes; the last two check how long texts are cut.
 */
#include "login/context/app_context.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_test_util.h"
#include "login/context/ellipsize_text.h"
#include "unit/login/context/read_while_replacing.h"

namespace {

GiftInfo Gift(const std::string& id, const std::string& title) {
  GiftInfo gift;
  gift.id = id;
  gift.giftTitle = title;
  return gift;
}

RoomEmoji Emoji(const std::string& id, const std::string& gif_url) {
  RoomEmoji emoji;
  emoji.id = id;
  emoji.gif_url = gif_url;
  return emoji;
}

class AppContextTest : public testing::Test {
 protected:
  // Resets the lists and the account. The udid, the charm flag and the admin count survive
  // ClearRoomData, so a test that changes them has to restore them itself.
  void SetUp() override {
    context_->ClearRoomData();
    context_->SetAccountInfo(AccountInfo());
  }
  // The same reset runs after the test too, so that nothing is left in the shared instance for
  // tests outside this fixture.
  void TearDown() override { SetUp(); }

  AppContext* context_ = AppContext::GetInstance();
};

TEST_F(AppContextTest, OneInstance) { EXPECT_EQ(AppContext::GetInstance(), context_); }

// The two finders search separate lists: gift 9 is found among the free gifts alone and gift 1
// among the ordinary ones alone. A miss gives a default GiftInfo, recognisable by its empty id.
TEST_F(AppContextTest, FindGiftGivesFirstMatchOrDefault) {
  context_->SetGiftList({Gift("1", "first"), Gift("2", "x"), Gift("1", "second")});
  context_->SetFreeGiftList({Gift("9", "free")});
  EXPECT_EQ(context_->FindGift("1").giftTitle, "first");
  EXPECT_EQ(context_->FindGift("9").id, "");
  EXPECT_EQ(context_->FindGift("").giftTitle, "");
  EXPECT_EQ(context_->FindFreeGift("9").giftTitle, "free");
  EXPECT_EQ(context_->FindFreeGift("1").free, 0);

  context_->SetGiftList({Gift("3", "x"), Gift("", "no id")});
  // An empty id is compared like any other. Above it matched nothing and gave the default gift;
  // here it finds the gift that has no id.
  EXPECT_EQ(context_->FindGift("").giftTitle, "no id");
  EXPECT_EQ(context_->FindGift("1").id, "");  // the old list is gone
}

TEST_F(AppContextTest, EmojiUrlAndClearRoomData) {
  context_->SetEmojiList({Emoji("e1", "http://e/1.gif"), Emoji("e1", "other")});
  context_->SetGiftList({Gift("1", "g")});
  context_->SetFreeGiftList({Gift("2", "f")});
  context_->SetCharmTop(true);
  context_->SetAdminCount(3);
  context_->SetUdid("device");
  AccountInfo account;
  account.token = "tok";
  context_->SetAccountInfo(account);
  EXPECT_EQ(context_->GetEmojiUrl("e1"), "http://e/1.gif");
  EXPECT_EQ(context_->GetEmojiUrl("e2"), "");

  context_->ClearRoomData();
  EXPECT_EQ(context_->GetEmojiUrl("e1"), "");
  EXPECT_TRUE(context_->GetGiftList().empty());
  EXPECT_TRUE(context_->GetFreeGiftList().empty());
  EXPECT_TRUE(context_->GetEmojiList().empty());
  // What belongs to the session, not to the room, stays.
  EXPECT_TRUE(context_->IsCharmTop());
  EXPECT_EQ(context_->GetAdminCount(), 3);
  EXPECT_EQ(context_->GetUdid(), "device");
  EXPECT_EQ(context_->GetToken(), "tok");
  // The fixture's reset does not reach these two, so they are put back here.
  context_->SetCharmTop(false);
  context_->SetAdminCount(0);
}

// SetUserProfile and SetBalance add to the account that is there, whereas SetAccountInfo replaces
// it as a whole. Values the new login does not bring, such as nickname, category logos and
// balance, must therefore be empty afterwards and not those of the earlier user.
TEST_F(AppContextTest, LoginAssignmentClearsEarlierProfile) {
  AccountInfo first;
  first.token = "a";
  context_->SetAccountInfo(first);
  context_->SetUserProfile(ParseFixture(R"({"nickname":"n","godCatList":[{"catLogo":"c"}]})"));
  context_->SetBalance("100");
  AccountInfo seen = context_->GetAccountInfo();
  EXPECT_EQ(seen.nickname, "n");
  EXPECT_EQ(seen.godCatList, std::vector<std::string>{"c"});
  EXPECT_EQ(seen.balance, "100");

  const AccountInfo relogin(ParseFixture(R"({"token":"b","uid":5})"));
  context_->SetAccountInfo(relogin);
  seen = context_->GetAccountInfo();
  EXPECT_EQ(seen.token, "b");
  EXPECT_EQ(seen.nickname, "");
  EXPECT_TRUE(seen.godCatList.empty());
  EXPECT_EQ(seen.balance, "");
}

TEST_F(AppContextTest, AccountCopyIsASnapshot) {
  AccountInfo account;
  account.balance = "1";
  context_->SetAccountInfo(account);
  const AccountInfo snapshot = context_->GetAccountInfo();
  context_->SetBalance("2");
  EXPECT_EQ(snapshot.balance, "1");
  EXPECT_EQ(context_->GetAccountInfo().balance, "2");
}

// The maker runs when the stored udid is empty and its result is kept, so the second call returns
// uuid-1 again and the counter stays at 1.
TEST_F(AppContextTest, EnsureUdidMakesOneIdOnce) {
  context_->SetUdid("");
  int made = 0;
  auto make = [&made] {
    ++made;
    return std::string("uuid-") + std::to_string(made);
  };
  EXPECT_EQ(context_->EnsureUdid(make), "uuid-1");
  EXPECT_EQ(context_->EnsureUdid(make), "uuid-1");
  EXPECT_EQ(made, 1);
  context_->SetUdid("");
}

TEST_F(AppContextTest, AdminCountSteps) {
  context_->SetAdminCount(0);
  context_->IncreaseAdminCount();
  context_->IncreaseAdminCount();
  context_->DecreaseAdminCount();
  EXPECT_EQ(context_->GetAdminCount(), 1);
  context_->SetAdminCount(0);
}

// A reply handler replaces the lists and the account while the UI thread reads them: every
// read must see one whole list (all of one generation, of that generation's length), never a
// mix or a torn record.
TEST_F(AppContextTest, ReadersSeeWholeListsWhileAWriterReplacesThem) {
  constexpr int kGenerations = 2000;
  auto replace = [&] {
    for (int generation = 1; generation <= kGenerations; ++generation) {
      const std::string tag = std::to_string(generation);
      // Lengths differ between neighbouring generations, so a mixed list shows by its size as well
      // as by its ids. Generation 9, for example, has 9 % 7 + 1 = 3 gifts and 9 % 5 + 1 = 5
      // emojis.
      std::vector<GiftInfo> gifts(generation % 7 + 1, Gift(tag, "gift of generation " + tag));
      std::vector<RoomEmoji> emojis(generation % 5 + 1, Emoji(tag, "url" + tag));
      context_->SetGiftList(std::move(gifts));
      context_->SetEmojiList(std::move(emojis));
      AccountInfo account;
      account.token = tag;
      account.nickname = "nick" + tag;
      context_->SetAccountInfo(account);
      // Clearing after every third generation lets the reader meet the empty state as well.
      if (generation % 3 == 0) context_->ClearRoomData();
    }
  };

  // A list of generation g has g % modulus + 1 items, all with the id g.
  auto whole = [](const auto& list, int modulus, auto check_one) {
    // Empty is a valid state: it is what the reader gets before the first generation and after a
    // clear.
    if (list.empty()) return true;
    const std::string& id = list.front().id;
    const size_t expected_size = std::stoi(id) % modulus + 1;
    if (list.size() != expected_size) return false;
    for (const auto& item : list) {
      if (item.id != id || !check_one(item)) return false;
    }
    return true;
  };

  auto read = [&] {
    // These are separate calls, so the writer may step in between them and the copies may be of
    // different generations. Each is therefore checked on its own. The token may also name an
    // emoji that is already gone, which is why an empty url passes.
    const auto gifts = context_->GetGiftList();
    const auto emojis = context_->GetEmojiList();
    const AccountInfo account = context_->GetAccountInfo();
    const std::string url = context_->GetEmojiUrl(context_->GetToken());
    return whole(gifts, 7, [](const GiftInfo& g) { return g.giftTitle == "gift of generation " + g.id; }) &&
           whole(emojis, 5, [](const RoomEmoji& e) { return e.gif_url == "url" + e.id; }) &&
           (account.token.empty() || account.nickname == "nick" + account.token) &&
           (url.empty() || url.rfind("url", 0) == 0);
  };

  EXPECT_EQ(ReadWhileReplacing(replace, read), 0);
}

// The limit applies to the kept text and the dots come on top, so a cut at 18 gives 21 characters.
// A text of exactly 18 is left as it is.
TEST(EllipsizeText, CutsAtTheLimitInUtf16Units) {
  const std::wstring twenty = L"abcdefghijklmnopqrst";
  EXPECT_EQ(EllipsizeText(twenty, 18), L"abcdefghijklmnopqr...");
  EXPECT_EQ(EllipsizeText(twenty, 18).size(), 21u);
  EXPECT_EQ(EllipsizeText(twenty.substr(0, 18), 18), twenty.substr(0, 18));
  EXPECT_EQ(EllipsizeText(L"", 18), L"");
  EXPECT_EQ(EllipsizeText(L"房间名称很长很长很长", 4), L"房间名称...");
}

TEST(EllipsizeText, CharactersBeyondTheBasicPlaneCountTwoAndAreNotSplit) {
  // U+1F600 is two UTF-16 units: 9 of them are 18 units and fit; a 10th does not.
  const std::wstring nine(9, L'\U0001F600');
  EXPECT_EQ(EllipsizeText(nine, 18), nine);
  EXPECT_EQ(EllipsizeText(nine + L'\U0001F600', 18), nine + L"...");
  // One unit for the a and 18 for the nine emojis make 19. A cut after 18 units would split the
  // ninth emoji, so it is dropped whole and 1 + 8 * 2 = 17 units are kept.
  EXPECT_EQ(EllipsizeText(L"a" + nine, 18), L"a" + std::wstring(8, L'\U0001F600') + L"...");
}

}  // namespace
