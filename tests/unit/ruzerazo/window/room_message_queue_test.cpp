// The room message queue: each payload type is its kind, first in first out across threads,
// the end's discard.
#include "ruzerazo/window/room_message_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace room_message_queue_test {

// Checks RoomMessageQueue from both ends: Push wraps a payload struct into the variant
// RoomQueueItem, and Take hands back the oldest one, or an empty optional when there is none.
// KindOf turns a taken item into its message kind, while FrontType and FrontCostKind look at the
// next item and leave it in place. One test pushes from several threads while the main thread
// takes; the others run on a single thread.
TEST(RoomMessageQueueTest, EachPayloadCarriesItsKind) {
  using namespace room_queue;
  RoomMessageQueue queue;
  nim_ruzerazo::RuzeRazoMessage text;
  text.msg_body_ = "hello";
  RoomCommandInfo notice;
  notice.cmd = "03";
  RoomCommandInfo result;
  result.cmd = "24";
  Json::Value data(Json::objectValue);
  data["from_token"] = "t";

  queue.Push(TextMessage{text});
  queue.Push(OrderMessage{data});
  queue.Push(Gift{DaShangInfo{}});
  queue.Push(CommandNotice{notice});
  queue.Push(MemberInOut{nim_ruzerazo::RuzeRazoNotification{}});
  queue.Push(BlindDateResult{result});
  queue.Push(RedPacket{data});
  queue.Push(Emotion{EmotionInfo{}});
  queue.Push(Tip{"welcome"});
  queue.Push(GuardOpened{data});
  EXPECT_EQ(queue.size(), 10u);

  // Listed in the order of the pushes above, so the loop checks first in, first out as well as the
  // kinds. 3 is absent because none of the ten payloads carries it.
  const std::vector<int> kinds = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
  for (int kind : kinds) {
    auto item = queue.Take();
    ASSERT_TRUE(item.has_value()) << kind;
    EXPECT_EQ(static_cast<int>(KindOf(*item)), kind);
    if (kind == 0) {
      EXPECT_EQ(std::get<TextMessage>(*item).message.msg_body_, "hello");
    }
    if (kind == 4) {
      EXPECT_EQ(std::get<CommandNotice>(*item).command.cmd, "03");
    }
    if (kind == 6) {
      EXPECT_EQ(std::get<BlindDateResult>(*item).command.cmd, "24");
    }
    if (kind == 7) {
      EXPECT_EQ(std::get<RedPacket>(*item).data["from_token"].asString(), "t");
    }
    if (kind == 9) {
      EXPECT_EQ(std::get<Tip>(*item).text, "welcome");
    }
  }
  EXPECT_FALSE(queue.Take().has_value());
  EXPECT_TRUE(queue.empty());
}

TEST(RoomMessageQueueTest, PushesFromSeveralThreadsArriveOnceEachInTheirThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  RoomMessageQueue queue;
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the queue can be captured by
    // reference because the threads are joined before it is destroyed.
    pushers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue.Push(room_queue::Tip{std::to_string(t) + ":" + std::to_string(i)});
      }
    });
  }
  // The drain takes while the pushers push.
  std::map<int, int> next;  // thread -> next expected number
  int taken = 0;
  while (taken < kThreads * kPerThread) {
    auto item = queue.Take();
    // An empty queue only means that the pushers are behind; the loop ends by count, after 8000
    // items.
    if (!item) {
      std::this_thread::yield();
      continue;
    }
    const std::string& text = std::get<room_queue::Tip>(*item).text;
    const auto colon = text.find(':');
    const int thread = std::stoi(text.substr(0, colon));
    const int number = std::stoi(text.substr(colon + 1));
    // Threads may interleave freely, so order is checked per thread. A lost item or one delivered
    // twice breaks the sequence too.
    ASSERT_EQ(number, next[thread]) << text;
    ++next[thread];
    ++taken;
  }
  for (auto& pusher : pushers) pusher.join();
  EXPECT_TRUE(queue.empty());
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread);
}

TEST(RoomMessageQueueTest, DiscardAllEmptiesTheQueueAndLeavesItUsable) {
  RoomMessageQueue queue;
  EXPECT_EQ(queue.DiscardAll(), 0u);
  for (int i = 0; i < 3; ++i) queue.Push(room_queue::Tip{"x"});
  EXPECT_EQ(queue.DiscardAll(), 3u);
  EXPECT_FALSE(queue.Take().has_value());
  queue.Push(room_queue::Tip{"after"});
  auto item = queue.Take();
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(std::get<room_queue::Tip>(*item).text, "after");
}

TEST(RoomMessageQueueTest, FrontTypeNamesTheNextItemsPayloadWithoutTakingIt) {
  RoomMessageQueue queue;
  EXPECT_FALSE(queue.FrontType().has_value());
  queue.Push(room_queue::Tip{"first"});
  queue.Push(room_queue::Gift{});
  // FrontType gives the position in the variant, which is not the number KindOf gives, so the
  // expected value is taken from a sample item.
  EXPECT_EQ(queue.FrontType(), RoomQueueItem(room_queue::Tip{}).index());
  EXPECT_EQ(queue.size(), 2u);
  ASSERT_TRUE(queue.Take().has_value());
  EXPECT_EQ(queue.FrontType(), RoomQueueItem(room_queue::Gift{}).index());
  ASSERT_TRUE(queue.Take().has_value());
  EXPECT_FALSE(queue.FrontType().has_value());
}

// Texts are learnt apart by length, so a long one is not expected to cost what a short one
// costs; every other payload by its type alone.
TEST(RoomMessageQueueTest, ATextsCostKindFollowsItsLength) {
  // The length is set on msg_attach_, the field the cost goes by here, and not on msg_body_.
  auto text = [](size_t bytes) {
    nim_ruzerazo::RuzeRazoMessage message;
    message.msg_attach_ = std::string(bytes, 'a');
    return RoomQueueItem(room_queue::TextMessage{message});
  };
  const size_t short_text = room_queue::CostKind(text(0));
  EXPECT_EQ(short_text, text(0).index());
  struct Case {
    size_t bytes;
    size_t kind;
  };
  // With n payload types, plain costs use 0 to n - 1, long texts n and very long ones n + 1. Each
  // limit belongs to the longer class: kLongTextBytes - 1 is still short, kLongTextBytes is long.
  const Case cases[] = {
      {1, short_text},
      {room_queue::kLongTextBytes - 1, short_text},
      {room_queue::kLongTextBytes, std::variant_size_v<RoomQueueItem>},
      {room_queue::kVeryLongTextBytes - 1, std::variant_size_v<RoomQueueItem>},
      {room_queue::kVeryLongTextBytes, std::variant_size_v<RoomQueueItem> + 1},
      {3000, std::variant_size_v<RoomQueueItem> + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(room_queue::CostKind(text(c.bytes)), c.kind) << c.bytes;
    EXPECT_LT(room_queue::CostKind(text(c.bytes)), room_queue::kCostKinds) << c.bytes;
  }
  // A long tip or an image message with a long text stays with its type.
  EXPECT_EQ(room_queue::CostKind(room_queue::Tip{std::string(3000, 'a')}), RoomQueueItem(room_queue::Tip{}).index());
  nim_ruzerazo::RuzeRazoMessage image;
  image.msg_attach_ = std::string(3000, 'a');
  EXPECT_EQ(room_queue::CostKind(room_queue::ImImage{image}), RoomQueueItem(room_queue::ImImage{}).index());

  RoomMessageQueue queue;
  EXPECT_FALSE(queue.FrontCostKind().has_value());
  queue.Push(text(room_queue::kVeryLongTextBytes));
  // The same front item has two answers: its cost is that of a very long text, its type still the
  // plain text's.
  EXPECT_EQ(queue.FrontCostKind(), std::variant_size_v<RoomQueueItem> + 1);
  EXPECT_EQ(queue.FrontType(), text(0).index());
}

}  // namespace
