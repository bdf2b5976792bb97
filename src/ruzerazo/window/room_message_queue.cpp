/*
 * A mutex-guarded FIFO that hands items from the pushing threads to the drain. The drain can look
 * at the front item's type or cost class first and take the item afterwards; with a single taker
 * the front cannot change in between, since Push appends at the back. The static type of the
 * payload decides both the kind and the cost class.
 */
#include "ruzerazo/window/room_message_queue.h"

#include <utility>

// Visiting has no default branch, so a payload type added to RoomQueueItem without a lambda here
// does not compile.
RuzeRazoMsgKind KindOf(const RoomQueueItem& item) {
  using namespace room_queue;
  return std::visit(
      QueueItemVisitor{
          [](const TextMessage&) { return RuzeRazoMsgKind::kText; },
          [](const OrderMessage&) { return RuzeRazoMsgKind::kOrder; },
          [](const Gift&) { return RuzeRazoMsgKind::kGift; },
          [](const CommandNotice&) { return RuzeRazoMsgKind::kCommandNotice; },
          [](const MemberInOut&) { return RuzeRazoMsgKind::kMemberInOut; },
          [](const BlindDateResult&) { return RuzeRazoMsgKind::kBlindDateResult; },
          [](const RedPacket&) { return RuzeRazoMsgKind::kRedPacket; },
          [](const Emotion&) { return RuzeRazoMsgKind::kEmotion; },
          [](const Tip&) { return RuzeRazoMsgKind::kTip; },
          [](const GuardOpened&) { return RuzeRazoMsgKind::kGuardOpened; },
          [](const ImImage&) { return RuzeRazoMsgKind::kEmotion; },
      },
      item);
}

void RoomMessageQueue::Push(RoomQueueItem item) {
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(item));
}

std::optional<RoomQueueItem> RoomMessageQueue::Take() {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  RoomQueueItem item = std::move(items_.front());
  items_.pop_front();
  return item;
}

std::optional<size_t> RoomMessageQueue::FrontType() const {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  return items_.front().index();
}

std::optional<size_t> RoomMessageQueue::FrontCostKind() const {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return std::nullopt;
  return room_queue::CostKind(items_.front());
}

// Swapping under the lock keeps the hold short however many items are queued. An item pushed after
// the swap stays in the queue and is not counted.
size_t RoomMessageQueue::DiscardAll() {
  std::deque<RoomQueueItem> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(items_);
  }
  // Payloads are destroyed outside the lock.
  return dropped.size();
}

size_t RoomMessageQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

// The payload indexes run from 0 to 10, so the two extra text classes take 11 and 12. A text of
// 149 bytes gives 0, one of 150 gives 11, one of 450 gives 12.
size_t room_queue::CostKind(const RoomQueueItem& item) {
  const auto* text = std::get_if<TextMessage>(&item);
  if (!text) return item.index();
  const size_t bytes = text->message.msg_attach_.size();
  // Tested before the lower limit, which a very long text would pass as well.
  if (bytes >= kVeryLongTextBytes) return std::variant_size_v<RoomQueueItem> + 1;
  if (bytes >= kLongTextBytes) return std::variant_size_v<RoomQueueItem>;
  return item.index();
}
