// The IM gateway's message store: one message per sender and client id, waiting messages taken
// by one client and given in pages until it confirms them, pages by count and by size, roaming
// after a time, receipts kept until taken, flags per ordered pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_talk_protocol.h"
#include "scoped_temp_dir.h"
#include "service/im/talk_store.h"

namespace {

namespace talk = im_talk;
using talvo::service::TalkStore;

// Numbers of the two client kinds these tests act as. Waiting messages and confirmations are kept
// per receiver and client, so the two must differ.
constexpr int kPc = 4;
constexpr int kWeb = 16;
// A page no test here can fill, 1000 messages and 1048576 bytes, for calls that want everything at
// once.
constexpr TalkStore::Page kBig{1000, 1 << 20};

// Keeps the order of the page, so comparing the result checks order as well as content. Confirm
// takes the same times, so a page can be confirmed with Times(page).
std::vector<std::int64_t> Times(const std::vector<Json::Value>& msgs) {
  std::vector<std::int64_t> times;
  for (const auto& m : msgs) times.push_back(m[talk::kMsgTime].asInt64());
  return times;
}

Json::Value Msg(const std::string& id, std::int64_t time) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgTime] = Json::Int64(time);
  return msg;
}

// User 1 sends m1 to m25 at times 101 to 125. The last argument of Add, true, leaves them waiting
// for user 2 with no client chosen; the reply goes in with false, so it never waits for user 1.
TEST(TalkStore, WaitingMessagesGoToOneClientInPagesUntilItConfirmsThemAndRoamingStaysForEveryone) {
  TalkStore store({});
  for (int i = 1; i <= 25; ++i) store.Add(1, 2, Msg("m" + std::to_string(i), 100 + i), true);
  store.Add(2, 1, Msg("reply", 200), false);
  EXPECT_EQ(store.FindSent(1, "m7"), 107);
  EXPECT_FALSE(store.FindSent(2, "m7")) << "client ids are the sender's";
  EXPECT_EQ(store.LastTime(), 200);

  bool more = false;
  // The third argument is the time to start after. From 0, a limit of 20 gives m1 to m20 and sets
  // more, as five are left.
  auto first = store.Unconfirmed(2, kPc, 0, {20, 1 << 20}, &more);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_TRUE(more);
  EXPECT_EQ(first.front()[talk::kMsgClientId].asString(), "m1");
  // The start time is not included: after 120, the time of m20, the page begins at m21.
  auto rest = store.Unconfirmed(2, kPc, 120, {20, 1 << 20}, &more);
  ASSERT_EQ(rest.size(), 5u);
  EXPECT_FALSE(more);
  EXPECT_EQ(rest.back()[talk::kMsgClientId].asString(), "m25");
  EXPECT_TRUE(store.Unconfirmed(2, kWeb, 0, kBig, &more).empty()) << "one client took them";
  EXPECT_TRUE(store.Unconfirmed(1, kPc, 0, kBig, &more).empty());

  // Not confirmed: given again from the start (a new link); confirmed ones no more.
  store.Confirm(2, kPc, Times(first));
  // Asked from 0 again, only the five unconfirmed messages come back, although they were given
  // before. Giving a message does not remove it; confirming does.
  auto again = store.Unconfirmed(2, kPc, 0, kBig, &more);
  EXPECT_EQ(Times(again), Times(rest));
  store.Confirm(2, kPc, Times(rest));
  EXPECT_TRUE(store.Unconfirmed(2, kPc, 0, kBig, &more).empty()) << "once confirmed, gone";

  // Roaming ignores confirmation: all 25 are confirmed by now, yet 121 to 125 and the reply at 200
  // still come, which makes six.
  auto roam = store.Roam(1, 120, {100, 1 << 20}, &more);
  ASSERT_EQ(roam.size(), 6u) << "m21..m25 and the reply, sent or received";
  EXPECT_EQ(roam.back()[talk::kMsgClientId].asString(), "reply");
  EXPECT_EQ(store.Roam(2, 0, {10, 1 << 20}, &more).size(), 10u);
  EXPECT_TRUE(more);
}

// Here Add names the clients the message was pushed to, and it waits for each of them separately,
// even though the flag before the list is false.
TEST(TalkStore, AMessagePushedToClientsWaitsForEachUntilThatOneConfirmsIt) {
  TalkStore store({});
  store.Add(1, 2, Msg("live", 300), false, {kPc, kWeb});
  store.Add(1, 2, Msg("later", 301), false, {kPc});
  bool more = false;
  EXPECT_EQ(Times(store.Unconfirmed(2, kPc, 0, kBig, &more)), (std::vector<std::int64_t>{300, 301}));
  // No message has the time 999; such a time is passed over and does not stop 300 from being
  // confirmed.
  store.Confirm(2, kPc, {300, 999});
  EXPECT_EQ(Times(store.Unconfirmed(2, kPc, 0, kBig, &more)), (std::vector<std::int64_t>{301}));
  EXPECT_EQ(Times(store.Unconfirmed(2, kWeb, 0, kBig, &more)), (std::vector<std::int64_t>{300}))
      << "the other client's confirmation is its own";
  // User 1 sent the message. A confirmation under the sender's id must leave the receiver's
  // waiting entry alone.
  store.Confirm(1, kWeb, {300});
  EXPECT_EQ(store.Unconfirmed(2, kWeb, 0, kBig, &more).size(), 1u) << "confirmed by the receiver only";
}

// Pages end before their texts together pass the byte limit; a page holds one message at least,
// and one that would fit no page at all is passed over rather than sent.
TEST(TalkStore, PagesAreCutBySizeAsWellAsByCount) {
  // The limit counts the text of the whole message, so a body of 900 comes to somewhat more once
  // the id, the time and the field names are added.
  const auto sized = [](const std::string& id, std::int64_t time, std::size_t body) {
    Json::Value msg = Msg(id, time);
    msg[talk::kMsgBody] = std::string(body, 'x');
    return msg;
  };
  struct Case {
    TalkStore::Page page;
    std::vector<std::size_t> sizes;  // of the pages, first to last
  };
  // With 3000 bytes, three messages of about 950 make 2850 and a fourth would pass the limit. The
  // last page holds s9 and "tail", since "huge" is left out: 3+3+3+2 is 11 of the 12 messages. The
  // other two cases have room for "huge", so their pages add up to 12.
  const Case cases[] = {
      {{100, 3000}, {3, 3, 3, 2}},   // about 950 bytes each: three fit, "huge" never
      {{2, 1 << 20}, {2, 2, 2, 2, 2, 2}},
      {{100, 1 << 20}, {12}},
  };
  for (const Case& c : cases) {
    TalkStore store({});
    for (int i = 0; i < 10; ++i) store.Add(1, 2, sized("s" + std::to_string(i), 10 + i, 900), true);
    store.Add(1, 2, sized("huge", 50, 5000), true);
    store.Add(1, 2, sized("tail", 60, 10), true);
    std::vector<std::size_t> sizes;
    std::int64_t after = 0;
    bool more = true;
    // Nothing is confirmed between pages, so only the time of the last message moves the reading
    // on. The cap of 20 pages ends the loop should more stay true.
    while (more && sizes.size() < 20) {
      const auto page = store.Unconfirmed(2, kPc, after, c.page, &more);
      sizes.push_back(page.size());
      if (!page.empty()) after = page.back()[talk::kMsgTime].asInt64();
    }
    EXPECT_EQ(sizes, c.sizes) << c.page.limit << " " << c.page.max_bytes;
    std::vector<std::size_t> roam_sizes;
    std::int64_t since = 0;
    more = true;
    while (more && roam_sizes.size() < 20) {
      // Roaming has to cut its pages just as the waiting messages are cut, "huge" left out
      // included.
      const auto page = store.Roam(2, since, c.page, &more);
      roam_sizes.push_back(page.size());
      if (!page.empty()) since = page.back()[talk::kMsgTime].asInt64();
    }
    EXPECT_EQ(roam_sizes, c.sizes) << "roaming, " << c.page.limit << " " << c.page.max_bytes;
  }
}

TEST(TalkStore, ReceiptsWaitUntilTakenAndKeepTheLatestTime) {
  TalkStore store({});
  store.KeepReceipt(1, "ann", 300);
  // An earlier time arriving later must not lower the 300 already kept, nor add a second receipt
  // for "ann".
  store.KeepReceipt(1, "ann", 200);
  store.KeepReceipt(1, "bob", 100);
  const auto receipts = store.TakeReceipts(1);
  ASSERT_EQ(receipts.size(), 2u);
  // "bob" was kept last but comes first, as its time of 100 is before 300.
  EXPECT_EQ(receipts[0].talk_id, "bob");
  EXPECT_EQ(receipts[1].time, 300);
  EXPECT_TRUE(store.TakeReceipts(1).empty());
}

TEST(TalkStore, FlagsBelongToAnOrderedPairAndSurviveAReopen) {
  ScopedTempDir dir;
  const auto path = std::filesystem::path(dir.path()) / "im.db";
  {
    // The inner block destroys this store before the same file is opened again, so what is checked
    // below was read back from disk.
    TalkStore store(path);
    store.SetFlag(1, 2, TalkStore::Flag::kBlack, true);
    store.SetFlag(1, 2, TalkStore::Flag::kMute, true);
    // Clearing one flag must leave the pair's other flag set.
    store.SetFlag(1, 2, TalkStore::Flag::kMute, false);
    store.Add(3, 1, Msg("kept", 50), true);
  }
  TalkStore store(path);
  EXPECT_TRUE(store.HasFlag(1, 2, TalkStore::Flag::kBlack));
  EXPECT_FALSE(store.HasFlag(1, 2, TalkStore::Flag::kMute));
  EXPECT_FALSE(store.HasFlag(2, 1, TalkStore::Flag::kBlack));
  bool more = false;
  // The message was added with true before the reopen, so its waiting state has to be stored along
  // with its text.
  EXPECT_EQ(store.Unconfirmed(1, kPc, 0, kBig, &more).size(), 1u);
  EXPECT_EQ(store.LastTime(), 50);
}

}  // namespace
