/*
 * Holds the session values that several threads share, with one mutex around each access made here
 * to the strings, the account and the lists. Getters copy while the mutex is held, so a caller
 * keeps its own value; list setters swap the new list in. The mutex is not recursive, so no method
 * here calls another locking one while it holds the lock.
 */
#include "login/context/app_context.h"

#include <algorithm>
#include <utility>

namespace {

// Takes no lock itself: the caller holds lock_ during the scan. The result is a copy, so it stays
// valid after the list is replaced.
GiftInfo FindGiftIn(const std::vector<GiftInfo>& gifts, const std::string& id) {
  auto it = std::find_if(gifts.begin(), gifts.end(), [&](const GiftInfo& g) { return g.id == id; });
  return it != gifts.end() ? *it : GiftInfo();
}

}  // namespace

AppContext* AppContext::GetInstance() {
  static AppContext instance;
  return &instance;
}

std::string AppContext::GetUdid() const {
  std::lock_guard<std::mutex> guard(lock_);
  return udid_;
}

void AppContext::SetUdid(const std::string& udid) {
  std::lock_guard<std::mutex> guard(lock_);
  udid_ = udid;
}

std::string AppContext::EnsureUdid(const std::function<std::string()>& make_udid) {
  std::lock_guard<std::mutex> guard(lock_);
  // An empty make_udid leaves the id empty, and one that returns "" is asked again on the next
  // call.
  if (udid_.empty() && make_udid) udid_ = make_udid();
  return udid_;
}

std::string AppContext::GetToken() const {
  std::lock_guard<std::mutex> guard(lock_);
  return account_info_.token;
}

AccountInfo AppContext::GetAccountInfo() const {
  std::lock_guard<std::mutex> guard(lock_);
  return account_info_;
}

void AppContext::SetAccountInfo(const AccountInfo& account) {
  AccountInfo copy = account;  // copied outside the lock
  std::lock_guard<std::mutex> guard(lock_);
  account_info_ = std::move(copy);
}

void AppContext::SetUserProfile(const Json::Value& profile_result) {
  std::lock_guard<std::mutex> guard(lock_);
  // Works on the stored account in place, so it must follow SetAccountInfo, which replaces the
  // whole record.
  account_info_.ReadProfile(profile_result);
}

void AppContext::SetBalance(const std::string& balance) {
  std::lock_guard<std::mutex> guard(lock_);
  account_info_.balance = balance;
}

std::vector<GiftInfo> AppContext::GetGiftList() const {
  std::lock_guard<std::mutex> guard(lock_);
  return gift_list_;
}

void AppContext::SetGiftList(std::vector<GiftInfo> gifts) {
  std::lock_guard<std::mutex> guard(lock_);
  gift_list_.swap(gifts);
  // The old list is destroyed after the lock is released, when `gifts` goes.
}

std::vector<GiftInfo> AppContext::GetFreeGiftList() const {
  std::lock_guard<std::mutex> guard(lock_);
  return free_gift_list_;
}

void AppContext::SetFreeGiftList(std::vector<GiftInfo> gifts) {
  std::lock_guard<std::mutex> guard(lock_);
  free_gift_list_.swap(gifts);
}

GiftInfo AppContext::FindGift(const std::string& id) const {
  std::lock_guard<std::mutex> guard(lock_);
  return FindGiftIn(gift_list_, id);
}

GiftInfo AppContext::FindFreeGift(const std::string& id) const {
  std::lock_guard<std::mutex> guard(lock_);
  return FindGiftIn(free_gift_list_, id);
}

std::vector<RoomEmoji> AppContext::GetEmojiList() const {
  std::lock_guard<std::mutex> guard(lock_);
  return emoji_list_;
}

void AppContext::SetEmojiList(std::vector<RoomEmoji> emojis) {
  std::lock_guard<std::mutex> guard(lock_);
  emoji_list_.swap(emojis);
}

std::string AppContext::GetEmojiUrl(const std::string& id) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const RoomEmoji& emoji : emoji_list_) {
    if (emoji.id == id) return emoji.gif_url;
  }
  return std::string();
}

void AppContext::ClearRoomData() {
  // These empty locals take over the old lists by swap and destroy them after the inner block has
  // released the lock, so readers do not wait for that. One lock hold covers the three swaps, so
  // no getter runs between them.
  std::vector<GiftInfo> gifts;
  std::vector<GiftInfo> free_gifts;
  std::vector<RoomEmoji> emojis;
  {
    std::lock_guard<std::mutex> guard(lock_);
    gifts.swap(gift_list_);
    free_gifts.swap(free_gift_list_);
    emojis.swap(emoji_list_);
  }
}
