// nim_comp::UserService: the process's cache of IM name cards (names and avatars of every
// account the client has seen) and of the logged-in account's friends. It fills itself from
// the SDK's card, friend and robot notices, from online card queries for accounts it does not
// know yet, and from the cards views build out of what messages carry. Views register an
// observer and hear which cards changed; the avatars go to the photo service.
//
// It starts with the IM SDK, before any login, so that the friend list each login brings is
// not missed. UI thread only: the SDK wrapper delivers every notice and completion there.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>

#include "im/observer_list.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_user.h"

namespace nim_comp {

class PhotoService;
class SubscribeEventManager;

// The SDK calls the service makes; the program's go through the wrapper.
struct UserServiceSdk {
  std::function<void(const nim::Friend::FriendChangeCallback&)> reg_friend_change;
  std::function<void(const nim::User::UserNameCardChangedCallback&)> reg_card_change;
  std::function<void(const nim::Robot::RobotChangedCallback&)> reg_robot_change;
  std::function<bool(const std::list<std::string>&, const nim::User::GetUserNameCardCallback&)>
      get_cards_online;
  std::function<bool(const std::string&, const nim::Friend::GetFriendProfileCallback&)>
      get_friend_profile;

  static UserServiceSdk Wrapper();
};

class UserService : public nbase::SupportWeakCallback {
 public:
  using UserInfoChangeCallback = std::function<void(const std::list<nim::UserNameCard>&)>;

  static UserService* GetInstance();

  // Registers the friend, card and robot notices, in that order.
  UserService(UserServiceSdk sdk, PhotoService* photos, SubscribeEventManager* subscriptions);
  ~UserService() override;
  UserService(const UserService&) = delete;
  UserService& operator=(const UserService&) = delete;

  // A cached card: copied, true. Otherwise the placeholder card (the account as its name),
  // false, and the card is asked of the service unless a query for it is under way.
  bool GetUserInfo(const std::string& accid, nim::UserNameCard* card);
  // A card built from the name and avatar a message carries: kept and told to the observers
  // when it brings a new name or avatar; ignored when any of account, name or avatar is empty.
  void StoreUserCard(const nim::UserNameCard& card);
  // Asks the service for the cards of the accounts neither cached nor being asked for.
  void QueryMissingUserCards(const std::list<std::string>& accids);
  // The friend's alias when `use_alias` and he has one, else the card's name.
  std::wstring GetDisplayName(const std::string& accid, bool use_alias);
  bool IsFriend(const std::string& accid) const { return friends_.contains(accid); }

  // Returns the closure that removes exactly this registration (harmless when run twice or
  // after the service is gone).
  nbase::StdClosure RegUserInfoChange(const UserInfoChangeCallback& callback);

  bool IsPending(const std::string& accid) const { return pending_.contains(accid); }
  size_t PendingCount() const { return pending_.size(); }

  // The SDK's notices.
  void OnNameCardChange(const std::list<nim::UserNameCard>& cards);
  void OnFriendListChangeBySDK(const nim::FriendChangeEvent& event);
  void OnRobotChange(int rescode, int type, const std::list<nim::RobotInfo>& robots);

 private:
  // Marks the accounts pending and asks for their cards; those the answer lacks are asked once
  // more (RepeatQuery), then given up.
  void QueryCardsOnline(const std::list<std::string>& accids);
  void AskCards(const std::list<std::string>& accids, bool is_repeat);
  void OnCardsAnswered(std::set<std::string> asked, const std::list<nim::UserNameCard>& cards,
                       bool is_repeat);
  // In batches of at most kCardQueryBatch accounts.
  void RepeatQuery(const std::list<std::string>& accids);
  // Logs each account and lets it be asked again later.
  void GiveUp(const std::set<std::string>& missing);
  // Each account's cached card, or its placeholder (and then a query unless one is running).
  void GetUserCards(const std::list<std::string>& accids, std::list<nim::UserNameCard>* cards);
  // Downloads the avatars and tells the observers of the cards with a name or an avatar.
  void NotifyCardsQueried(const std::list<nim::UserNameCard>& cards);
  void OnFriendAdded(const std::string& accid, const nim::FriendProfile& profile);

  UserServiceSdk sdk_;
  PhotoService* const photos_;
  SubscribeEventManager* const subscriptions_;
  std::map<std::string, nim::UserNameCard> cards_;
  std::map<std::string, nim::FriendProfile> friends_;
  ObserverList<UserInfoChangeCallback> observers_;
  std::set<std::string> pending_;
};

}  // namespace nim_comp
