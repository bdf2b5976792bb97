// The IM gateway's message store: one message per sender and client id, waiting messages taken
// once in batches, roaming after a time, receipts kept until taken, flags per ordered pair.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/nim/protocol/im_talk_protocol.h"
#include "scoped_temp_dir.h"
#include "service/im/talk_store.h"

namespace {

namespace talk = im_talk;
using talvo::service::TalkStore;

Json::Value Msg(const std::string& id, std::int64_t time) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgTime] = Json::Int64(time);
  return msg;
}

TEST(TalkStore, WaitingMessagesAreTakenOnceInBatchesAndRoamingStaysForEveryone) {
  TalkStore store({});
  for (int i = 1; i <= 25; ++i) store.Add(1, 2, Msg("m" + std::to_string(i), 100 + i), true);
  store.Add(2, 1, Msg("reply", 200), false);
  EXPECT_EQ(store.FindSent(1, "m7"), 107);
  EXPECT_FALSE(store.FindSent(2, "m7")) << "client ids are the sender's";
  EXPECT_EQ(store.LastTime(), 200);

  bool more = false;
  auto first = store.TakeWaiting(2, 20, &more);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_TRUE(more);
  EXPECT_EQ(first.front()[talk::kMsgClientId].asString(), "m1");
  auto rest = store.TakeWaiting(2, 20, &more);
  ASSERT_EQ(rest.size(), 5u);
  EXPECT_FALSE(more);
  EXPECT_EQ(rest.back()[talk::kMsgClientId].asString(), "m25");
  EXPECT_TRUE(store.TakeWaiting(2, 20, &more).empty()) << "once";
  EXPECT_TRUE(store.TakeWaiting(1, 20, &more).empty());

  auto roam = store.Roam(1, 120, 100, &more);
  ASSERT_EQ(roam.size(), 6u) << "m21..m25 and the reply, sent or received";
  EXPECT_EQ(roam.back()[talk::kMsgClientId].asString(), "reply");
  EXPECT_EQ(store.Roam(2, 0, 10, &more).size(), 10u);
  EXPECT_TRUE(more);
}

TEST(TalkStore, ReceiptsWaitUntilTakenAndKeepTheLatestTime) {
  TalkStore store({});
  store.KeepReceipt(1, "ann", 300);
  store.KeepReceipt(1, "ann", 200);
  store.KeepReceipt(1, "bob", 100);
  const auto receipts = store.TakeReceipts(1);
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_EQ(receipts[0].talk_id, "bob");
  EXPECT_EQ(receipts[1].time, 300);
  EXPECT_TRUE(store.TakeReceipts(1).empty());
}

TEST(TalkStore, FlagsBelongToAnOrderedPairAndSurviveAReopen) {
  ScopedTempDir dir;
  const auto path = std::filesystem::path(dir.path()) / "im.db";
  {
    TalkStore store(path);
    store.SetFlag(1, 2, TalkStore::Flag::kBlack, true);
    store.SetFlag(1, 2, TalkStore::Flag::kMute, true);
    store.SetFlag(1, 2, TalkStore::Flag::kMute, false);
    store.Add(3, 1, Msg("kept", 50), true);
  }
  TalkStore store(path);
  EXPECT_TRUE(store.HasFlag(1, 2, TalkStore::Flag::kBlack));
  EXPECT_FALSE(store.HasFlag(1, 2, TalkStore::Flag::kMute));
  EXPECT_FALSE(store.HasFlag(2, 1, TalkStore::Flag::kBlack));
  bool more = false;
  EXPECT_EQ(store.TakeWaiting(1, 10, &more).size(), 1u);
  EXPECT_EQ(store.LastTime(), 50);
}

}  // namespace
