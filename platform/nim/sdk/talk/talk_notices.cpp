/*
 * Holds one process-wide table of the program's callbacks, each paired with the user data pointer
 * handed back to it, and turns each notice into a call through that table. Registrations edit the
 * table in place under a mutex. A notice copies the table under the same mutex, releases it, then
 * calls its slot from the copy, or does nothing when that slot is null.
 */
#include "platform/nim/sdk/talk/talk_notices.h"

#include <mutex>

namespace nim_sdk {

namespace {

std::mutex& SlotsMutex() {
  // Allocated once and never deleted, so no static destructor can take the mutex away from a late
  // caller.
  static auto* mutex = new std::mutex();  // the SDK's thread may call in during exit
  return *mutex;
}

// The reference is to the shared table itself, so callers hold SlotsMutex() for as long as they
// use it.
TalkNoticeSlots& Slots() {
  static auto* slots = new TalkNoticeSlots();
  return *slots;
}

}  // namespace

TalkNoticeSlots TalkNotices::Get() {
  std::lock_guard lock(SlotsMutex());
  return Slots();
}

void TalkNotices::Set(const TalkNoticeSlots& slots) {
  std::lock_guard lock(SlotsMutex());
  Slots() = slots;
}

void TalkNotices::Update(const std::function<void(TalkNoticeSlots&)>& change) {
  std::lock_guard lock(SlotsMutex());
  // Runs with the mutex held, and std::mutex is not recursive: `change` must not call back into
  // TalkNotices.
  change(Slots());
}

void TalkNotices::Clear() { Set({}); }

void TalkNotices::Ack(const std::string& json) {
  // The copy lets the callback register or clear callbacks itself without deadlocking.
  const TalkNoticeSlots slots = Get();
  if (slots.ack) slots.ack(json.c_str(), slots.ack_data);
}

void TalkNotices::Receive(const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.receive) slots.receive(json.c_str(), "", slots.receive_data);
}

void TalkNotices::ReceiveMsgs(const std::string& json) {
  const TalkNoticeSlots slots = Get();
  // Without a receive_msgs callback the batch is not passed to `receive` instead.
  if (slots.receive_msgs) slots.receive_msgs(json.c_str(), "", slots.receive_msgs_data);
}

void TalkNotices::StatusChanged(int code, const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.status) slots.status(code, json.c_str(), slots.status_data);
}

void TalkNotices::SessionChanged(int code, const std::string& json, int total_unread) {
  const TalkNoticeSlots slots = Get();
  if (slots.session) slots.session(code, json.c_str(), total_unread, "", slots.session_data);
}

void TalkNotices::CardsChanged(const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.cards) slots.cards(json.c_str(), "", slots.cards_data);
}

void TalkNotices::RelationChanged(int type, const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.relation) slots.relation(type, json.c_str(), "", slots.relation_data);
}

void TalkNotices::RobotsChanged(const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.robots) slots.robots(200, kNIMRobotChangeTypeSync, json.c_str(), "", slots.robots_data);
}

void TalkNotices::FriendChanged(int type, const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.friends) slots.friends(type, json.c_str(), "", slots.friends_data);
}

void TalkNotices::OnlineEvent(const std::string& json) {
  const TalkNoticeSlots slots = Get();
  if (slots.online) slots.online(json.c_str(), slots.online_data);
}

}  // namespace nim_sdk
