/*
 * Answers name, avatar and friend lookups from two maps that the SDK's answers and notices fill. A
 * lookup of an unknown account returns a placeholder at once and starts an online query; pending_
 * holds the account until its card arrives or the query is given up, so further lookups do not ask
 * again. Queried cards and cards from messages are cached first and then go through
 * NotifyCardsQueried to the photo downloads and the observers. Friend notices change friends_ and
 * use the same query path for missing cards. No lock guards the maps, so everything must stay on
 * one thread.
 */
#include "im/user_service.h"

#include <utility>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/im_user_constants.h"
#include "im/photo_service.h"
#include "im/subscribe_event_manager.h"
#include "platform/base/string_util.h"

namespace nim_comp {

namespace {

// Handed out but not put into cards_; a cached placeholder would pass for a real card and stop the
// query for it.
nim::UserNameCard PlaceholderCard(const std::string& accid) {
  nim::UserNameCard card(accid);
  card.SetName(accid);
  return card;
}

bool CarriesNameOrIcon(const nim::UserNameCard& card) {
  return card.ExistValue(nim::kUserNameCardKeyName) || card.ExistValue(nim::kUserNameCardKeyIconUrl);
}

}  // namespace

UserServiceSdk UserServiceSdk::Wrapper() {
  // The entries are positional and must keep the order of the fields in UserServiceSdk.
  return {
      [](const nim::Friend::FriendChangeCallback& cb) { nim::Friend::RegChangeCb(cb); },
      [](const nim::User::UserNameCardChangedCallback& cb) { nim::User::RegUserNameCardChangedCb(cb); },
      [](const nim::Robot::RobotChangedCallback& cb) { nim::Robot::RegChangedCallback(cb); },
      [](const std::list<std::string>& accids, const nim::User::GetUserNameCardCallback& cb) {
        return nim::User::GetUserNameCardOnline(accids, cb);
      },
      [](const std::string& accid, const nim::Friend::GetFriendProfileCallback& cb) {
        return nim::Friend::GetFriendProfile(accid, cb);
      },
  };
}

UserService* UserService::GetInstance() {
  // The first call registers the SDK notices, so it has to come before the login whose friend list
  // is wanted.
  static UserService service(UserServiceSdk::Wrapper(), PhotoService::GetInstance(),
                             SubscribeEventManager::GetInstance());
  return &service;
}

UserService::UserService(UserServiceSdk sdk, PhotoService* photos,
                         SubscribeEventManager* subscriptions)
    : sdk_(std::move(sdk)), photos_(photos), subscriptions_(subscriptions) {
  // Any entry of the SDK struct may be empty: a notice is then not registered, and a card query
  // counts as not sent.
  if (sdk_.reg_friend_change) {
    sdk_.reg_friend_change(ToWeakCallback(
        [this](const nim::FriendChangeEvent& event) { OnFriendListChangeBySDK(event); }));
  }
  if (sdk_.reg_card_change) {
    sdk_.reg_card_change(ToWeakCallback(
        [this](const std::list<nim::UserNameCard>& cards) { OnNameCardChange(cards); }));
  }
  if (sdk_.reg_robot_change) {
    sdk_.reg_robot_change(ToWeakCallback(
        [this](int rescode, int type, const std::list<nim::RobotInfo>& robots) {
          OnRobotChange(rescode, type, robots);
        }));
  }
}

UserService::~UserService() = default;

bool UserService::GetUserInfo(const std::string& accid, nim::UserNameCard* card) {
  if (auto it = cards_.find(accid); it != cards_.end()) {
    *card = it->second;
    return true;
  }
  *card = PlaceholderCard(accid);
  if (!accid.empty() && !pending_.contains(accid)) QueryCardsOnline({accid});
  return false;
}

void UserService::StoreUserCard(const nim::UserNameCard& card) {
  if (card.GetAccId().empty() || card.GetName().empty() || card.GetIconUrl().empty()) return;
  // A message from a known sender usually brings nothing new; stopping here spares the observers a
  // notice and the photo service a request.
  if (auto it = cards_.find(card.GetAccId()); it != cards_.end() &&
                                              it->second.GetName() == card.GetName() &&
                                              it->second.GetIconUrl() == card.GetIconUrl()) {
    return;
  }
  cards_[card.GetAccId()] = card;
  NotifyCardsQueried({card});
}

void UserService::QueryMissingUserCards(const std::list<std::string>& accids) {
  std::list<std::string> query;
  std::set<std::string> seen;
  for (const std::string& accid : accids) {
    if (accid.empty() || cards_.contains(accid) || pending_.contains(accid)) continue;
    // pending_ is filled only after this loop, so `seen` has to drop repeats within the list: a,
    // b, a asks for a and b.
    if (seen.insert(accid).second) query.push_back(accid);
  }
  if (!query.empty()) QueryCardsOnline(query);
}

std::wstring UserService::GetDisplayName(const std::string& accid, bool use_alias) {
  if (use_alias) {
    if (auto it = friends_.find(accid); it != friends_.end() && !it->second.GetAlias().empty()) {
      return nbase::UTF8ToWide(it->second.GetAlias());
    }
  }
  nim::UserNameCard card;
  // For an unknown account this starts a query and gives the account itself as the name, so the
  // text can change once the card arrives.
  GetUserInfo(accid, &card);
  return nbase::UTF8ToWide(card.GetName());
}

nbase::StdClosure UserService::RegUserInfoChange(const UserInfoChangeCallback& callback) {
  const uint64_t key = observers_.Add(callback);
  return ToWeakCallback([this, key] { observers_.Remove(key); });
}

void UserService::QueryCardsOnline(const std::list<std::string>& accids) {
  // Marked before the request goes out, so that GiveUp finds the entries to remove when it cannot
  // be sent.
  pending_.insert(accids.begin(), accids.end());
  AskCards(accids, false);
}

void UserService::AskCards(const std::list<std::string>& accids, bool is_repeat) {
  // The answer holds only the cards found, so the callback carries the requested accounts along to
  // tell which are missing.
  std::set<std::string> asked(accids.begin(), accids.end());
  const bool sent =
      sdk_.get_cards_online &&
      sdk_.get_cards_online(accids, ToWeakCallback([this, asked, is_repeat](
                                                       const std::list<nim::UserNameCard>& cards) {
        OnCardsAnswered(asked, cards, is_repeat);
      }));
  // No answer will come: the accounts may be asked again later.
  if (!sent) GiveUp(asked);
}

void UserService::OnCardsAnswered(std::set<std::string> asked,
                                  const std::list<nim::UserNameCard>& cards, bool is_repeat) {
  // All cards are cached before the observers run, so an observer that calls GetUserInfo gets the
  // new card. With a, b and c asked and cards for a and c returned, `asked` keeps b.
  for (const nim::UserNameCard& card : cards) {
    cards_[card.GetAccId()] = card;
    pending_.erase(card.GetAccId());
    asked.erase(card.GetAccId());
  }
  // Views that drew a placeholder wait for the repeat's cards as much as for the first's.
  NotifyCardsQueried(cards);
  if (asked.empty()) return;
  if (is_repeat) {
    GiveUp(asked);
  } else {
    // The missing accounts stay in pending_ during the repeat, so lookups meanwhile start no query
    // of their own.
    RepeatQuery({asked.begin(), asked.end()});
  }
}

void UserService::RepeatQuery(const std::list<std::string>& accids) {
  for (auto begin = accids.begin(); begin != accids.end();) {
    auto end = begin;
    // Stops at the list's end, so the last batch may be smaller: with a batch size of 3, seven
    // accounts go out as 3, 3 and 1. kCardQueryBatch must be above zero, or `begin` would never
    // move.
    for (size_t n = 0; n < kCardQueryBatch && end != accids.end(); ++n) ++end;
    AskCards({begin, end}, true);
    begin = end;
  }
}

// Observers are not told: views keep their placeholder until a later lookup or notice brings the
// card.
void UserService::GiveUp(const std::set<std::string>& missing) {
  for (const std::string& accid : missing) {
    QLOG_APP(kLogCardMissing) << LoggedAccount(accid);
    pending_.erase(accid);
  }
}

// Appends one card for each entry, in the given order and repeats included, without clearing
// `cards` first.
void UserService::GetUserCards(const std::list<std::string>& accids,
                               std::list<nim::UserNameCard>* cards) {
  std::list<std::string> query;
  for (const std::string& accid : accids) {
    if (auto it = cards_.find(accid); it != cards_.end()) {
      cards->push_back(it->second);
      continue;
    }
    cards->push_back(PlaceholderCard(accid));
    if (!pending_.contains(accid)) query.push_back(accid);
  }
  if (!query.empty()) QueryCardsOnline(query);
}

void UserService::NotifyCardsQueried(const std::list<nim::UserNameCard>& cards) {
  std::list<nim::UserNameCard> changed;
  for (const nim::UserNameCard& card : cards) {
    if (!card.GetIconUrl().empty() && photos_) photos_->DownloadUserPhoto(card);
    // Observers hear only of cards with both a name and an avatar; the callers have cached the
    // others all the same.
    if (card.GetName().empty() || card.GetIconUrl().empty()) continue;
    if (CarriesNameOrIcon(card)) changed.push_back(card);
  }
  if (!changed.empty()) observers_.Notify(changed);
}

void UserService::OnNameCardChange(const std::list<nim::UserNameCard>& cards) {
  std::list<nim::UserNameCard> changed;
  for (const nim::UserNameCard& card : cards) {
    auto [it, added] = cards_.try_emplace(card.GetAccId(), card);
    // A notice may carry just the changed fields, so a known card is merged, not replaced.
    if (!added) it->second.Update(card);
    if (!card.GetIconUrl().empty() && photos_) photos_->DownloadUserPhoto(card);
    // Observers get the whole card: a change of the name alone must not blank the avatar.
    if (CarriesNameOrIcon(card)) changed.push_back(it->second);
  }
  observers_.Notify(changed);
}

void UserService::OnFriendListChangeBySDK(const nim::FriendChangeEvent& event) {
  std::list<std::string> deleted;
  std::list<std::string> changed;
  switch (event.type_) {
    case nim::kNIMFriendChangeTypeRequest:
      // Only a direct add or an accepted request makes a friend. The event names just the account,
      // so friends_ changes later, in OnFriendAdded, when the profile arrives.
      if ((event.verify_type_ == nim::kNIMVerifyTypeAdd || event.verify_type_ == nim::kNIMVerifyTypeAgree) &&
          sdk_.get_friend_profile) {
        const std::string accid = event.accid_;
        sdk_.get_friend_profile(accid, ToWeakCallback([this, accid](const std::string&,
                                                                    const nim::FriendProfile& profile) {
                                  OnFriendAdded(accid, profile);
                                }));
      }
      break;
    case nim::kNIMFriendChangeTypeDel:
      friends_.erase(event.accid_);
      deleted.push_back(event.accid_);
      // Reported as changed because the alias went with the friendship, and views may have to show
      // the card's name again.
      changed.push_back(event.accid_);
      break;
    case nim::kNIMFriendChangeTypeUpdate:
      for (const nim::FriendProfile& profile : event.profiles_) {
        friends_[profile.GetAccId()] = profile;
        changed.push_back(profile.GetAccId());
      }
      break;
    case nim::kNIMFriendChangeTypeSyncList: {
      std::list<std::string> added;
      std::list<std::string> updated;
      // The login's list is every friend: one missing from it ended the friendship meanwhile.
      std::set<std::string> gone;
      // Starts with all cached friends and strikes out those in the list: with a, b and c cached
      // and a, c and d received, b remains and is removed.
      for (const auto& [accid, profile] : friends_) gone.insert(accid);
      for (const nim::FriendProfile& profile : event.profiles_) gone.erase(profile.GetAccId());
      for (const std::string& accid : gone) {
        friends_.erase(accid);
        deleted.push_back(accid);
        updated.push_back(accid);
      }
      for (const nim::FriendProfile& profile : event.profiles_) {
        const std::string accid = profile.GetAccId();
        if (profile.GetRelationship() == nim::kNIMFriendFlagNormal) {
          // True in is_new means the account was no friend before; only such accounts are passed
          // to SubscribeFriends.
          auto [it, is_new] = friends_.insert_or_assign(accid, profile);
          (is_new ? added : updated).push_back(accid);
        } else {
          friends_.erase(accid);
          deleted.push_back(accid);
          updated.push_back(accid);
        }
      }
      // The sync does not notify the observers itself; they hear of the cards fetched here when
      // the answer comes.
      QueryMissingUserCards(added);
      QueryMissingUserCards(updated);
      if (subscriptions_) {
        subscriptions_->SubscribeFriends(added);
        subscriptions_->UnsubscribeFriends(deleted);
      }
      return;
    }
    default:
      return;
  }
  if (subscriptions_ && !deleted.empty()) subscriptions_->UnsubscribeFriends(deleted);
  if (changed.empty()) return;
  std::list<nim::UserNameCard> cards;
  // Accounts without a cached card reach the observers as placeholders first, and again with the
  // real card once it is answered.
  GetUserCards(changed, &cards);
  observers_.Notify(cards);
}

void UserService::OnFriendAdded(const std::string& accid, const nim::FriendProfile& profile) {
  // Either account being empty means the profile could not be read; nothing is recorded then.
  if (accid.empty() || profile.GetAccId().empty()) {
    QLOG_ERR(kLogFriendProfileError) << LoggedAccount(accid) << LoggedAccount(profile.GetAccId());
    return;
  }
  friends_[profile.GetAccId()] = profile;
  if (subscriptions_) subscriptions_->SubscribeFriend(profile.GetAccId());
}

// Robots are not cached; the notice serves only to fetch their avatars.
void UserService::OnRobotChange(int, int, const std::list<nim::RobotInfo>& robots) {
  for (const nim::RobotInfo& robot : robots) {
    if (!robot.GetIcon().empty() && photos_) photos_->DownloadRobotPhoto(robot);
  }
}

}  // namespace nim_comp
