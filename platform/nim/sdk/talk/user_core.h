// Users on the SDK's thread: name cards asked of the service and its card notices, the
// account's mute and black lists (synced at each login and followed through the service's
// notices, kept in memory), the robots (told at each login) and the teams.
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
  explicit UserCore(TalkCore::Requester request);

  // The login's part before its messages: both lists, then the robots; `done` runs after
  // (also when an answer failed), unless `current` says the login is over.
  void SyncAtLogin(std::function<bool()> current, std::function<void()> done);
  // A notice of the link; false when it is not a user notice.
  bool OnNotice(const im_link::Frame& frame);

  // Asks for the cards of `accounts` (150 at a time); `done` gets every card the service knew.
  void QueryCards(const Json::Value& accounts, std::function<void(const Json::Value&)> done);
  // The lists as synced; asked of the service when this login has not synced them yet.
  void MuteBlackList(std::function<void(int code, const Json::Value&)> done);
  void Teams(std::function<void(const Json::Value&)> done);
  // Starts or ends the online-state subscription of the accounts; `done` gets the code and the
  // current events.
  void Subscribe(const Json::Value& accounts, bool on,
                 std::function<void(int, const Json::Value&)> done);
  // The friend's profile from the login's list (null when no friend); asked of the service
  // when this login has not synced it yet.
  void FriendProfile(const std::string& accid, std::function<void(const Json::Value&)> done);

 private:
  void ApplyRelations(const Json::Value& relations);
  void SyncFriends(std::function<bool()> current, std::function<void()> done);
  void SetFriends(const Json::Value& list);
  void OnFriendNotice(const Json::Value& data);
  Json::Value RelationList() const;
  void QueryCardsFrom(Json::Value accounts, Json::ArrayIndex from, Json::Value cards,
                      std::function<void(const Json::Value&)> done);

  TalkCore::Requester request_;
  struct Flags {
    bool black = false;
    bool mute = false;
  };
  std::map<std::string, Flags> relations_;
  bool relations_synced_ = false;
  std::map<std::string, Json::Value> friends_;  // account → profile
  bool friends_synced_ = false;
};

}  // namespace nim_sdk
