// The process-wide blackboard of the logged-in session: device id, the account, the open
// room's gift and emoji catalogues, the own ranking flags and the room's admin count.
//
// Reply handlers replace these values on the HTTP transport's thread while the UI thread
// reads them, so every value sits behind one lock and every getter returns a copy: a reader
// always sees a whole list or a whole account, never one being replaced.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "login/records/account_info.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_emoji.h"

class AppContext {
 public:
  static AppContext* GetInstance();

  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  std::string GetUdid() const;
  void SetUdid(const std::string& udid);
  // The device id; when none is set yet, `make_udid` gives it (called under the lock, so two
  // threads asking at once agree on one id). `make_udid` must not call back into AppContext.
  std::string EnsureUdid(const std::function<std::string()>& make_udid);

  // A copy of the account's session token.
  std::string GetToken() const;
  // A copy of the account; a later change does not reach it.
  AccountInfo GetAccountInfo() const;
  // Replaces the whole account (the login result; clears any earlier profile).
  void SetAccountInfo(const AccountInfo& account);
  // Fills the account's profile part from the profile reply's "result".
  void SetUserProfile(const Json::Value& profile_result);
  void SetBalance(const std::string& balance);

  std::vector<GiftInfo> GetGiftList() const;
  void SetGiftList(std::vector<GiftInfo> gifts);
  std::vector<GiftInfo> GetFreeGiftList() const;
  void SetFreeGiftList(std::vector<GiftInfo> gifts);
  // The first gift whose id equals `id`, or a default record.
  GiftInfo FindGift(const std::string& id) const;
  GiftInfo FindFreeGift(const std::string& id) const;

  std::vector<RoomEmoji> GetEmojiList() const;
  void SetEmojiList(std::vector<RoomEmoji> emojis);
  // The gif_url of the first emoji whose id equals `id`, or "".
  std::string GetEmojiUrl(const std::string& id) const;

  // Empties the gift, free-gift and emoji lists of the room that closed.
  void ClearRoomData();

  bool IsCharmTop() const { return is_charm_top_.load(); }
  void SetCharmTop(bool top) { is_charm_top_.store(top); }
  bool IsRicherTop() const { return is_richer_top_.load(); }
  void SetRicherTop(bool top) { is_richer_top_.store(top); }

  int GetAdminCount() const { return admin_count_.load(); }
  void SetAdminCount(int count) { admin_count_.store(count); }
  void IncreaseAdminCount() { ++admin_count_; }
  void DecreaseAdminCount() { --admin_count_; }

 private:
  AppContext() = default;

  mutable std::mutex lock_;
  std::string udid_;
  AccountInfo account_info_;
  std::vector<GiftInfo> gift_list_;
  std::vector<GiftInfo> free_gift_list_;
  std::atomic<bool> is_charm_top_{false};
  std::atomic<bool> is_richer_top_{false};
  std::atomic<int> admin_count_{0};
  std::vector<RoomEmoji> emoji_list_;
};
