// The IM gateway's users (frames in platform/nim/protocol/im_user_protocol.h): name cards from
// the accounts (never the mobile number), pushed when the operator changes a nickname or avatar
// to the account's clients and its message peers; the account's black and mute flags, pushed to
// its clients when they change; one robot; the team of the first three demo users. Runs on the
// listener's thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_link_frame.h"
#include "service/im/im_talk.h"
#include "service/service_context.h"

namespace talvo::service {

class ImUsers {
 public:
  ImUsers(ServiceContext& context, ImTalk& talk, ImTalk::Sender send, ImTalk::LinksOf links_of);

  static bool IsUserFrame(const std::string& type);
  // A frame of a logged-in link; false (with *error) when it is dropped unanswered.
  bool Handle(const ImTalk::Caller& caller, const im_link::Frame& frame, std::string* error);

  // ---- Operator ------------------------------------------------------------------------------
  // Changes the account's nickname or avatar (nullopt: kept) and pushes its card.
  bool ChangeCard(std::int64_t uid, const std::optional<std::string>& nickname,
                  const std::optional<std::string>& avatar);
  // Starts or ends a follow; a friendship that begins or ends is told to both accounts.
  void SetFollow(std::int64_t follower, std::int64_t followee, bool on);
  // The account's alias of a friend, told to the account; false when they are not friends.
  bool SetAlias(std::int64_t uid, std::int64_t friend_uid, const std::string& alias);
  // The account's first client came online or its last went offline: its subscribers hear.
  void OnOnlineChange(std::int64_t uid, bool online);
  // Sets a flag and tells the owner's clients.
  void SetFlag(std::int64_t owner, std::int64_t peer, TalkStore::Flag flag, bool on);

  // The robot and the team, as the service has them.
  static Json::Value Robot(ServiceContext& context);
  static Json::Value Team(ServiceContext& context);

 private:
  Json::Value Cards(const Json::Value& accounts);
  std::optional<Json::Value> FriendProfile(std::int64_t uid, std::int64_t friend_uid);
  void NotifyFriend(std::int64_t uid, int type, const std::string& accid,
                    const std::optional<Json::Value>& profile);
  void Answer(const ImTalk::Caller& caller, const im_link::Frame& request, int code,
              const Json::Value& data = {});
  void Notify(std::int64_t uid, const char* type, const Json::Value& data);

  ServiceContext& context_;
  ImTalk& talk_;
  ImTalk::Sender send_;
  ImTalk::LinksOf links_of_;
  // Online-state subscriptions: account → the accounts that follow its state.
  std::map<std::int64_t, std::set<std::int64_t>> subscribers_;
};

// The card of an account (the service's record), with the SDK's keys.
Json::Value CardJson(const UserRecord& user);

}  // namespace talvo::service
