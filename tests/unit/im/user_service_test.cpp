// nim_comp::UserService over a stand-in for the SDK's user calls: the card cache and its
// queries, the observers, friends and robots.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "im/photo_service.h"
#include "im/subscribe_event_manager.h"
#include "im/user_service.h"
#include "scoped_temp_dir.h"

namespace {

using nim_comp::UserService;

// Keeps the callbacks and queries it is given and answers nothing by itself: a test plays the SDK
// by calling the kept callbacks when it wants an answer or a notice. That makes the states between
// question and answer visible, such as an account that is still pending.
struct FakeUserSdk {
  nim::Friend::FriendChangeCallback friend_change;
  nim::User::UserNameCardChangedCallback card_change;
  nim::Robot::RobotChangedCallback robot_change;
  struct Query {
    std::list<std::string> accids;
    nim::User::GetUserNameCardCallback done;
  };
  std::vector<Query> queries;
  std::vector<std::pair<std::string, nim::Friend::GetFriendProfileCallback>> profile_queries;
  std::vector<std::string> registrations;

  // The lambdas fill UserServiceSdk by position, so their order must match the order of its
  // members. They capture this, so the fake has to stay at its address for as long as the service
  // may call them.
  nim_comp::UserServiceSdk Bind() {
    return {
        [this](const auto& cb) { registrations.push_back("friend"), friend_change = cb; },
        [this](const auto& cb) { registrations.push_back("card"), card_change = cb; },
        [this](const auto& cb) { registrations.push_back("robot"), robot_change = cb; },
        [this](const std::list<std::string>& accids, const auto& cb) {
          queries.push_back({accids, cb});
          // True reports the query as accepted, although its callback has not run yet.
          return true;
        },
        [this](const std::string& accid, const auto& cb) {
          profile_queries.emplace_back(accid, cb);
          return true;
        },
    };
  }
};

// An empty name or url is not set at all, so the card lacks that value instead of carrying an
// empty one. The tests of incomplete cards and of partial pushes depend on this difference.
nim::UserNameCard Card(const std::string& accid, const std::string& name, const std::string& url) {
  nim::UserNameCard card(accid);
  if (!name.empty()) card.SetName(name);
  if (!url.empty()) card.SetIconUrl(url);
  return card;
}

// With is_friend false the profile still has an account and an alias slot; the relationship flag
// is what tells that it is no friend.
nim::FriendProfile Friend(const std::string& accid, const std::string& alias, bool is_friend = true) {
  nim::FriendProfile profile;
  profile.accid_ = accid;
  profile.alias_ = alias;
  profile.relationship_ = is_friend ? nim::kNIMFriendFlagNormal : nim::kNIMFriendFlagNotFriend;
  return profile;
}

class UserServiceTest : public testing::Test {
 protected:
  // The photo service gets a downloader that records the url and reports success without fetching
  // anything, so downloads_ lists which avatars were asked for, in order. The observer is
  // registered in the body, when told_ has been constructed, and stores one list per notice, an
  // empty list included.
  UserServiceTest()
      : photos_([this](const std::string& url, const std::string&, const auto&) {
                  downloads_.push_back(url);
                  return true;
                },
                [this] { return std::filesystem::path(home_.path()).wstring(); }, {}, L""),
        service_(std::make_unique<UserService>(sdk_.Bind(), &photos_, &subscriptions_)) {
    unregister_ = service_->RegUserInfoChange(
        [this](const std::list<nim::UserNameCard>& cards) { told_.emplace_back(cards.begin(), cards.end()); });
  }

  // Answers the oldest open query with the cards.
  void Answer(const std::list<nim::UserNameCard>& cards) {
    // Queries are answered in the order they were asked. A call without an open query fails the
    // test here and returns before it would index past the end.
    ASSERT_LT(answered_, sdk_.queries.size());
    sdk_.queries[answered_++].done(cards);
  }

  // The order of these members matters. The service holds pointers to photos_ and subscriptions_
  // and callbacks into sdk_, so it is declared after them and destroyed before them; likewise
  // downloads_ comes before photos_, whose downloader writes to it.
  ScopedTempDir home_;
  FakeUserSdk sdk_;
  std::vector<std::string> downloads_;
  nim_comp::PhotoService photos_;
  nim_comp::SubscribeEventManager subscriptions_;
  std::unique_ptr<UserService> service_;
  std::vector<std::vector<nim::UserNameCard>> told_;
  nbase::StdClosure unregister_;
  size_t answered_ = 0;
};

TEST_F(UserServiceTest, RegistersTheThreeNoticesInOrder) {
  EXPECT_EQ(sdk_.registrations, (std::vector<std::string>{"friend", "card", "robot"}));
}

// GetUserInfo returns false for a card it does not have, yet fills in a usable one whose name is
// the account id. The second round finds u1 still pending and sends no second query.
TEST_F(UserServiceTest, AnUnknownAccountGetsThePlaceholderAndOneQuery) {
  for (int i = 0; i < 2; ++i) {
    nim::UserNameCard card;
    EXPECT_FALSE(service_->GetUserInfo("u1", &card));
    EXPECT_EQ(card.GetAccId(), "u1");
    EXPECT_EQ(card.GetName(), "u1");
    EXPECT_TRUE(card.ExistValue(nim::kUserNameCardKeyName));
  }
  ASSERT_EQ(sdk_.queries.size(), 1u);
  EXPECT_TRUE(service_->IsPending("u1"));
  Answer({Card("u1", "Ann", "http://img/a.png")});
  EXPECT_FALSE(service_->IsPending("u1"));
  nim::UserNameCard card;
  EXPECT_TRUE(service_->GetUserInfo("u1", &card));
  EXPECT_EQ(card.GetName(), "Ann");
  // The one answer does three things: it fills the cache, tells the observers and starts the
  // download of the avatar.
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0][0].GetName(), "Ann");
  EXPECT_EQ(downloads_, (std::vector<std::string>{"http://img/a.png"}));
  EXPECT_EQ(service_->GetDisplayName("u1", true), L"Ann");
}

// An account that an answer leaves out stays pending and is asked a second time, now in batches of
// at most 150, so 151 accounts make one query of 150 and one of 1. A second answer without it ends
// the wait.
TEST_F(UserServiceTest, CardsTheServerLacksAreAskedOnceMoreInBatchesThenGivenUp) {
  std::list<std::string> accids;
  for (int i = 0; i < 151; ++i) accids.push_back("x" + std::to_string(i));
  service_->QueryMissingUserCards(accids);
  service_->QueryMissingUserCards(accids);  // all pending: nothing more
  ASSERT_EQ(sdk_.queries.size(), 1u);
  Answer({});
  ASSERT_EQ(sdk_.queries.size(), 3u);
  EXPECT_EQ(sdk_.queries[1].accids.size(), 150u);
  EXPECT_EQ(sdk_.queries[2].accids.size(), 1u);
  EXPECT_EQ(service_->PendingCount(), 151u);
  // The batch of 150 comes back empty for the second time, so its accounts are given up; the next
  // answer settles the last one.
  Answer({});
  // Cards that only the repeat returns still reach the observers.
  Answer({Card(sdk_.queries[2].accids.front(), "Late", "http://img/late.png")});
  EXPECT_EQ(service_->PendingCount(), 0u);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0][0].GetName(), "Late");
  EXPECT_EQ(downloads_.size(), 1u);
  // Given up: a later question asks again.
  nim::UserNameCard card;
  // x0 was in the batch that was given up. As it is no longer pending, the question goes out as
  // the fourth query.
  service_->GetUserInfo("x0", &card);
  EXPECT_EQ(sdk_.queries.size(), 4u);
}

// A stored card is told when it has an account, a name and an avatar and differs from what is
// cached. The first three cards each lack one of these, so told_ stays empty.
TEST_F(UserServiceTest, StoredCardsTellOnlyWhatIsNewAndComplete) {
  service_->StoreUserCard(Card("u", "Ann", ""));
  service_->StoreUserCard(Card("u", "", "http://img/a.png"));
  service_->StoreUserCard(Card("", "Ann", "http://img/a.png"));
  EXPECT_TRUE(told_.empty());
  service_->StoreUserCard(Card("u", "Ann", "http://img/a.png"));
  // The same card again brings nothing new, so the count stays at 1; the changed avatar url below
  // is enough to raise it to 2.
  service_->StoreUserCard(Card("u", "Ann", "http://img/a.png"));
  ASSERT_EQ(told_.size(), 1u);
  service_->StoreUserCard(Card("u", "Ann", "http://img/b.png"));
  ASSERT_EQ(told_.size(), 2u);
  EXPECT_EQ(told_[1].size(), 1u);
  EXPECT_EQ(told_[1][0].GetIconUrl(), "http://img/b.png");
  EXPECT_TRUE(sdk_.queries.empty());
}

// A pushed card is merged into the cached one value by value, and the observers receive the merged
// card, here the new name with the old avatar.
TEST_F(UserServiceTest, PushedCardsUpdateTheCacheAndAlwaysReachTheObservers) {
  service_->StoreUserCard(Card("u", "Ann", "http://img/a.png"));
  told_.clear();
  sdk_.card_change({Card("u", "Anna", "")});
  ASSERT_EQ(told_.size(), 1u);
  ASSERT_EQ(told_[0].size(), 1u);
  EXPECT_EQ(told_[0][0].GetName(), "Anna");
  EXPECT_EQ(told_[0][0].GetIconUrl(), "http://img/a.png") << "the avatar is kept";
  // The signature is set by hand together with its flag, so the card carries neither name nor
  // avatar. The observers are still called, but with an empty list, so an observer must not assume
  // a first element.
  nim::UserNameCard sign_only("u");
  sign_only.signature_ = "hi";
  sign_only.value_available_flag_ = nim::kUserNameCardKeySignature;
  sdk_.card_change({sign_only});
  ASSERT_EQ(told_.size(), 2u);
  EXPECT_TRUE(told_[1].empty());
  // A push for an account the cache does not know adds it, which is why GetUserInfo then returns
  // true without a query.
  sdk_.card_change({Card("new", "New", "http://img/n.png")});
  nim::UserNameCard card;
  EXPECT_TRUE(service_->GetUserInfo("new", &card));
  EXPECT_EQ(downloads_.back(), "http://img/n.png");
}

// The steps build on each other: the queries, profile queries and notices are counted from the
// start of the test, so a step added in between shifts the numbers and indexes after it.
TEST_F(UserServiceTest, FriendsFollowTheSyncAddDeleteAndUpdate) {
  nim::FriendChangeEvent sync;
  sync.type_ = nim::kNIMFriendChangeTypeSyncList;
  sync.profiles_ = {Friend("f1", "老友"), Friend("f2", ""), Friend("f3", "", false)};
  sdk_.friend_change(sync);
  EXPECT_TRUE(service_->IsFriend("f1"));
  EXPECT_TRUE(service_->IsFriend("f2"));
  EXPECT_FALSE(service_->IsFriend("f3"));
  EXPECT_TRUE(told_.empty()) << "the sync tells nobody";
  // The cards of the added friends and of the others are asked, each list once.
  ASSERT_EQ(sdk_.queries.size(), 2u);
  EXPECT_EQ(sdk_.queries[0].accids, (std::list<std::string>{"f1", "f2"}));
  EXPECT_EQ(sdk_.queries[1].accids, (std::list<std::string>{"f3"}));
  EXPECT_EQ(service_->GetDisplayName("f1", true), L"老友");
  // The second argument chooses whether the alias may be used. No card has arrived for f1, so
  // without the alias its account id is the name.
  EXPECT_EQ(service_->GetDisplayName("f1", false), L"f1");
  EXPECT_EQ(service_->GetDisplayName("f2", true), L"f2") << "an empty alias gives the name";

  nim::FriendChangeEvent added;
  added.type_ = nim::kNIMFriendChangeTypeRequest;
  added.accid_ = "f4";
  added.verify_type_ = nim::kNIMVerifyTypeAdd;
  // The add event names only the account. The service asks for the profile, and f4 becomes a
  // friend when that answer comes, not when the event does.
  sdk_.friend_change(added);
  ASSERT_EQ(sdk_.profile_queries.size(), 1u);
  sdk_.profile_queries[0].second("f4", Friend("", ""));
  EXPECT_FALSE(service_->IsFriend("f4")) << "a profile without an account changes nothing";
  // The ignored answer leaves nothing behind that blocks a repeat: the second event makes a second
  // profile query, answered at index 1.
  sdk_.friend_change(added);
  sdk_.profile_queries[1].second("f4", Friend("f4", ""));
  EXPECT_TRUE(service_->IsFriend("f4"));

  nim::FriendChangeEvent updated;
  updated.type_ = nim::kNIMFriendChangeTypeUpdate;
  updated.profiles_ = {Friend("f2", "二号")};
  sdk_.friend_change(updated);
  EXPECT_EQ(service_->GetDisplayName("f2", true), L"二号");
  // This is the first notice in the test, so adding f4 told the card observers nothing either.
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0][0].GetAccId(), "f2") << "placeholder cards included";

  nim::FriendChangeEvent deleted;
  deleted.type_ = nim::kNIMFriendChangeTypeDel;
  deleted.accid_ = "f1";
  sdk_.friend_change(deleted);
  EXPECT_FALSE(service_->IsFriend("f1"));
  EXPECT_EQ(service_->GetDisplayName("f1", true), L"f1") << "no alias for a non-friend";
  // Deleting a friend also tells the observers, since the name shown for the account changes from
  // the alias back to the plain one.
  EXPECT_EQ(told_.size(), 2u);

  // The next login's list is every friend: who is missing from it is no friend any more.
  sync.profiles_ = {Friend("f4", "")};
  sdk_.friend_change(sync);
  EXPECT_TRUE(service_->IsFriend("f4"));
  EXPECT_FALSE(service_->IsFriend("f2"));
  // Like the first sync, this one replaces the friends without telling the card observers, so the
  // count stays at 2.
  EXPECT_EQ(told_.size(), 2u);
}

// Of the two robots just the one with an icon url causes a download.
TEST_F(UserServiceTest, RobotAvatarsAreFetchedUnderTheRobotsAccount) {
  nim::RobotInfo robot;
  robot.accid_ = "talvo_robot";
  robot.icon_ = "http://img/robot.png";
  nim::RobotInfo plain;
  plain.accid_ = "plain";
  sdk_.robot_change(200, 1, {robot, plain});
  EXPECT_EQ(downloads_, (std::vector<std::string>{"http://img/robot.png"}));
}

TEST_F(UserServiceTest, UnregisteringTwiceOrAfterTheServiceIsGoneIsHarmless) {
  unregister_();
  unregister_();
  service_->StoreUserCard(Card("u", "Ann", "http://img/a.png"));
  EXPECT_TRUE(told_.empty());
  auto other = service_->RegUserInfoChange([](const std::list<nim::UserNameCard>&) {});
  // A copy of the notice callback, as the SDK would still hold it. It is called after the reset to
  // show that the callback itself notices the service has gone; the same holds for the unregister
  // closure of the second observer.
  auto late = sdk_.card_change;
  service_.reset();
  other();
  late({Card("u", "x", "")});  // a notice after the service is gone does nothing
}

}  // namespace
