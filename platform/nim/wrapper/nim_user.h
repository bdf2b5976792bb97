// The program's side of users, their lists, robots and teams. Completions and notices are read
// on the SDK's thread and run on the UI thread (kThreadUI), once each, in order; none after
// nim::Client::Cleanup. A call whose entry point is missing returns false and calls nothing.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "platform/nim/c_api/nim_user_def.h"

namespace nim {

// Which fields a card carries (its value-available flags).
enum UserNameCardValueKey {
  kUserNameCardKeyName = 1,
  kUserNameCardKeyIconUrl = 2,
  kUserNameCardKeySignature = 4,
  kUserNameCardKeyGender = 8,
  kUserNameCardKeyBirthday = 16,
};

struct UserNameCard {
  UserNameCard() = default;
  explicit UserNameCard(const std::string& accid) : accid_(accid) {}

  void SetName(const std::string& name);
  void SetIconUrl(const std::string& url);
  std::string GetAccId() const { return accid_; }
  std::string GetName() const { return name_; }
  std::string GetIconUrl() const { return icon_url_; }
  bool ExistValue(UserNameCardValueKey key) const { return (value_available_flag_ & key) != 0; }
  // Takes the fields the other card carries.
  void Update(const UserNameCard& other);

  std::string accid_;
  std::string name_;
  std::string icon_url_;
  std::string signature_;
  int gender_ = 0;
  std::string birthday_;
  unsigned int value_available_flag_ = 0;
};

struct BlackMuteListInfo {
  std::string accid_;
  bool set_black_ = false;
  bool set_mute_ = false;
};

using NIMUserSpecialRelationshipChangeType = ::NIMUserSpecialRelationshipChangeType;
using enum ::NIMUserSpecialRelationshipChangeType;

struct SpecialRelationshipChangeEvent {
  NIMUserSpecialRelationshipChangeType type_ = kNIMUserSpecialRelationshipChangeTypeMarkBlack;
  BlackMuteListInfo one_;             // types 1 and 2: the account and its changed flag
  std::list<BlackMuteListInfo> all_;  // type 3: both lists
};

class User {
 public:
  using GetUserNameCardCallback = std::function<void(const std::list<UserNameCard>&)>;
  using UserNameCardChangedCallback = std::function<void(const std::list<UserNameCard>&)>;
  using GetBlackListCallback = std::function<void(int res_code, const std::list<BlackMuteListInfo>&)>;
  using GetMuteListCallback = GetBlackListCallback;
  using SpecialRelationshipChangedCallback =
      std::function<void(const SpecialRelationshipChangeEvent&)>;

  // The cards the service knows of the accounts (an empty list without a link).
  static bool GetUserNameCardOnline(const std::list<std::string>& accids,
                                    const GetUserNameCardCallback& cb,
                                    const std::string& json_extension = "");
  static void RegUserNameCardChangedCb(const UserNameCardChangedCallback& cb,
                                       const std::string& json_extension = "");
  // The records whose black (mute) flag is set.
  static bool GetBlacklist(const GetBlackListCallback& cb, const std::string& json_extension = "");
  static bool GetMutelist(const GetMuteListCallback& cb, const std::string& json_extension = "");
  static void RegSpecialRelationshipChangedCb(const SpecialRelationshipChangedCallback& cb,
                                              const std::string& json_extension = "");

  static std::list<UserNameCard> ParseNameCards(const std::string& json);
};

enum NIMFriendFlag { kNIMFriendFlagNotFriend = 0, kNIMFriendFlagNormal = 1 };

struct FriendProfile {
  std::string accid_;
  NIMFriendFlag relationship_ = kNIMFriendFlagNotFriend;
  std::string alias_;
  std::string GetAccId() const { return accid_; }
  NIMFriendFlag GetRelationship() const { return relationship_; }
  std::string GetAlias() const { return alias_; }
};

using NIMFriendChangeType = ::NIMFriendChangeType;
using enum ::NIMFriendChangeType;
using NIMVerifyType = ::NIMVerifyType;
using enum ::NIMVerifyType;

// One friend change, read: type 1 (accid_, verify_type_), 2 (accid_), 3 (profiles_ holds the
// new profile), 5 (profiles_ holds the login's list).
struct FriendChangeEvent {
  NIMFriendChangeType type_ = kNIMFriendChangeTypeRequest;
  std::string accid_;
  NIMVerifyType verify_type_ = kNIMVerifyTypeAdd;
  std::list<FriendProfile> profiles_;
};

class Friend {
 public:
  using FriendChangeCallback = std::function<void(const FriendChangeEvent&)>;
  // (the account asked for, its profile: an empty account when it is no friend)
  using GetFriendProfileCallback =
      std::function<void(const std::string& accid, const FriendProfile& profile)>;
  static void RegChangeCb(const FriendChangeCallback& cb, const std::string& json_extension = "");
  static bool GetFriendProfile(const std::string& accid, const GetFriendProfileCallback& cb,
                               const std::string& json_extension = "");
  static FriendChangeEvent ParseChange(int type, const std::string& json);
};

struct RobotInfo {
  std::string accid_;
  std::string name_;
  std::string icon_;
  std::string intro_;
  std::string GetAccid() const { return accid_; }
  std::string GetIcon() const { return icon_; }
};

class Robot {
 public:
  // (result code, change type, the full robot list)
  using RobotChangedCallback =
      std::function<void(int rescode, int type, const std::list<RobotInfo>&)>;
  static void RegChangedCallback(const RobotChangedCallback& cb,
                                 const std::string& json_extension = "");
};

struct OnlineEvent {
  std::string accid_;
  bool online_ = false;
};

// The online state of accounts (this SDK's own calls).
class SubscribeEvent {
 public:
  using SubscribeCallback = std::function<void(int res_code, const std::list<OnlineEvent>&)>;
  using OnlineEventCallback = std::function<void(const OnlineEvent&)>;
  // Subscribes (or, `subscribe` false, unsubscribes); the callback gets the current states.
  static bool SubscribeOnline(const std::list<std::string>& accids, bool subscribe,
                              const SubscribeCallback& cb, const std::string& json_extension = "");
  // A subscribed account came online (its first client) or went offline (its last).
  static void RegOnlineEventCb(const OnlineEventCallback& cb,
                               const std::string& json_extension = "");
};

struct TeamInfo {
  std::string tid_;
  std::string name_;
  std::string icon_;
  std::string creator_;
  int member_count_ = 0;
  int type_ = 0;
  std::string GetTeamID() const { return tid_; }
  std::string GetIcon() const { return icon_; }
};

class Team {
 public:
  using QueryAllMyTeamsInfoCallback = std::function<void(int team_count, const std::list<TeamInfo>&)>;
  static bool QueryAllMyTeamsInfoAsync(const QueryAllMyTeamsInfoCallback& cb,
                                       const std::string& json_extension = "");
};

}  // namespace nim
