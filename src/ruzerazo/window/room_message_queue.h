// The room message queue: everything the room window shows as a message row travels through
// it, from whatever thread it arrives on to the UI thread's drain. Each item's payload type is
// its kind, so an item is never read as another kind's payload. Pushes and takes hold the
// lock only for the list operation; nothing is called out under it.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <json/value.h>

#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_command_info.h"

// RuzeRazoMsgKind. The value 3 is not used.
enum class RuzeRazoMsgKind {
  kText = 0,
  kOrder = 1,
  kGift = 2,
  kCommandNotice = 4,
  kMemberInOut = 5,
  kBlindDateResult = 6,
  kRedPacket = 7,
  kEmotion = 8,
  kTip = 9,
  kGuardOpened = 10,
};

namespace room_queue {
struct TextMessage { nim_ruzerazo::RuzeRazoMessage message; };
struct OrderMessage { Json::Value data; };
struct Gift { DaShangInfo gift; };
struct CommandNotice { RoomCommandInfo command; };
struct MemberInOut { nim_ruzerazo::RuzeRazoNotification notification; };
struct BlindDateResult { RoomCommandInfo command; };
struct RedPacket { Json::Value data; };
struct Emotion { EmotionInfo emotion; };
struct Tip { std::string text; };
struct GuardOpened { Json::Value data; };
// An IM image message, queued under the seat emoji's kind 8 as the protocol does; the window
// has no row for it and drops it, never reading it as an emoji.
struct ImImage { nim_ruzerazo::RuzeRazoMessage message; };
}  // namespace room_queue

using RoomQueueItem =
    std::variant<room_queue::TextMessage, room_queue::OrderMessage, room_queue::Gift,
                 room_queue::CommandNotice, room_queue::MemberInOut,
                 room_queue::BlindDateResult, room_queue::RedPacket, room_queue::Emotion,
                 room_queue::Tip, room_queue::GuardOpened, room_queue::ImImage>;

RuzeRazoMsgKind KindOf(const RoomQueueItem& item);

namespace room_queue {
// What the drain learns an item's cost by: its payload type (its index in RoomQueueItem), and
// for a text also how long it is, in three classes (a text of 300 characters takes several
// times what one of ten takes: its row and the chat list's row lay it out twice each).
inline constexpr size_t kLongTextBytes = 150;
inline constexpr size_t kVeryLongTextBytes = 450;
inline constexpr size_t kCostKinds = std::variant_size_v<RoomQueueItem> + 2;
size_t CostKind(const RoomQueueItem& item);
}  // namespace room_queue

// std::visit over a queue item with one lambda per payload type.
template <class... F>
struct QueueItemVisitor : F... {
  using F::operator()...;
};
// Deduces the lambdas' types; C++20 does it for aggregates by itself, clang 14 not yet.
template <class... F>
QueueItemVisitor(F...) -> QueueItemVisitor<F...>;

class RoomMessageQueue {
 public:
  // Any thread.
  void Push(RoomQueueItem item);
  // The front item, or nothing when the queue is empty (the drain's take).
  std::optional<RoomQueueItem> Take();
  // The payload type of the front item (its index in RoomQueueItem), or nothing when empty:
  // what the drain expects the next item to cost before it takes it.
  std::optional<size_t> FrontType() const;
  // room_queue::CostKind of the front item, or nothing when empty.
  std::optional<size_t> FrontCostKind() const;
  // Drops every item (the window's end); the number dropped.
  size_t DiscardAll();
  size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable std::mutex mutex_;
  std::deque<RoomQueueItem> items_;
};
