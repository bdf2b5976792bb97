// Users on the SDK's thread: name cards asked of the service and its card notices, the
// account's mute and black lists and friends (synced at each login and followed through the
// service's notices), the robots (told at each login) and the teams (synced at each login).
// What the service tells is kept in the account's store as well (MsgStore's user data), so that
// a query without a link, or before this login synced, answers what the account last knew.
#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <string>

#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/sdk/talk/talk_core.h"

namespace nim_sdk {

class UserCore {
 public:
  // `talk` holds the account's store (opened at each login); null keeps everything in memory.
  UserCore(TalkCore::Requester request, TalkCore* talk);

  // The login's part before its messages: both lists, the friends, the teams, then the robots;
  // `done` runs after (also when an answer failed), unless `current` says the login is over.
  void SyncAtLogin(std::function<bool()> current, std::function<void()> done);
  // A notice of the link; false when it is not a user notice.
  bool OnNotice(const im_link::Frame& frame);

  // Asks for the cards of `accounts` (150 at a time); `done` gets every card the service knew,
  // and the stored cards of the accounts it could not be asked about (no link).
  void QueryCards(const Json::Value& accounts, std::function<void(const Json::Value&)> done);
  // The lists as synced; before this login synced them, as the store has them, else asked of
  // the service.
  void MuteBlackList(std::function<void(int code, const Json::Value&)> done);
  // The teams as this login synced them, else as the store has them, else asked of the service.
  void Teams(std::function<void(const Json::Value&)> done);
  // Starts or ends the online-state subscription of the accounts; `done` gets the code and the
  // current events.
  void Subscribe(const Json::Value& accounts, bool on,
                 std::function<void(int, const Json::Value&)> done);
  // The friend's profile from the login's list (null when no friend); before this login
  // synced it, from the store, else asked of the service.
  void FriendProfile(const std::string& accid, std::function<void(const Json::Value&)> done);

 private:
  void ApplyRelations(const Json::Value& relations);
  void SyncFriends(std::function<bool()> current, std::function<void()> done);
  void SetFriends(const Json::Value& list);
  void OnFriendNotice(const Json::Value& data);
  Json::Value RelationList() const;
  void QueryCardsFrom(Json::Value accounts, Json::ArrayIndex from, Json::Value cards,
                      std::function<void(const Json::Value&)> done);
  void SyncTeams(std::function<bool()> current, std::function<void()> done);
  void SetTeams(const Json::Value& list);

  // The account's store, null without one (no login yet).
  MsgStore* Store() const;
  void StoreCard(const Json::Value& card, bool merge);
  void StoreRelation(const std::string& accid);
  void StoreList(const char* kind, const Json::Value& list, const char* id_key);
  void Stored();

  TalkCore::Requester request_;
  TalkCore* const talk_;
  struct Flags {
    bool black = false;
    bool mute = false;
  };
  std::map<std::string, Flags> relations_;
  bool relations_synced_ = false;
  std::map<std::string, Json::Value> friends_;  // account → profile
  bool friends_synced_ = false;
  Json::Value teams_ = Json::Value(Json::arrayValue);
  bool teams_synced_ = false;
};

}  // namespace nim_sdk
