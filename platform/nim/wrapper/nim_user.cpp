/*
 * Reads user cards, black and mute lists, friends, online states, robots and teams from the SDK's
 * JSON and delivers them on the UI thread. Queries hand their callback over as user_data, and the
 * matching completion takes it back and posts it with the parsed records. Notices use one stored
 * handler per kind: the Reg function fills the slot before registering with the SDK, and the C
 * function reads the slot when a notice comes. In both paths the parsing is done on the SDK's
 * thread, and the posted task holds copies.
 */
#include "platform/nim/wrapper/nim_user.h"

#include <json/json.h>

#include <memory>
#include <mutex>
#include <utility>

#include "platform/nim/c_api/nim_user_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_user_protocol.h"
#include "platform/nim/wrapper/notice_slot.h"
#include "platform/nim/wrapper/one_shot.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "platform/nim/wrapper/sdk_generation.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

namespace user = im_user;

// A std::string must not be built from a null pointer, so null is read as empty text.
Json::Value ParseArray(const char* text) { return nim_common::ParseJsonArray(text ? text : ""); }

// True only for a JSON true; a missing key or the number 1 gives false.
bool FlagOf(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isBool() && value.asBool();
}

std::list<BlackMuteListInfo> RecordsOf(const Json::Value& list) {
  std::list<BlackMuteListInfo> records;
  for (const Json::Value& item : list) {
    // Items that are no objects are skipped, since a key lookup on them is not allowed. The values
    // below fill BlackMuteListInfo by position and must follow its field order.
    if (!item.isObject()) continue;
    records.push_back({TextOf(item, user::kRelationAccid), FlagOf(item, user::kRelationBlack),
                       FlagOf(item, user::kRelationMute)});
  }
  return records;
}

// Allocated once and not deleted, like the other slots in these functions, so that a notice
// arriving during exit still finds it whole.
NoticeSlot<User::UserNameCardChangedCallback>& CardsSlot() {
  static auto* slot = new NoticeSlot<User::UserNameCardChangedCallback>();
  return *slot;
}

NoticeSlot<User::SpecialRelationshipChangedCallback>& RelationSlot() {
  static auto* slot = new NoticeSlot<User::SpecialRelationshipChangedCallback>();
  return *slot;
}

NoticeSlot<Friend::FriendChangeCallback>& FriendsSlot() {
  static auto* slot = new NoticeSlot<Friend::FriendChangeCallback>();
  return *slot;
}

FriendProfile ProfileOf(const Json::Value& item) {
  FriendProfile profile;
  if (!item.isObject()) return profile;
  profile.accid_ = TextOf(item, user::kFriendAccid);
  const Json::Value& flag = item[user::kFriendFlag];
  // Only the number 1 makes a friend. A missing flag, 0, 2 or a flag sent as text gives
  // kNIMFriendFlagNotFriend, as does an item that is no object if profile has that default.
  profile.relationship_ = flag.isInt() && flag.asInt() == 1 ? kNIMFriendFlagNormal : kNIMFriendFlagNotFriend;
  profile.alias_ = TextOf(item, user::kFriendAlias);
  return profile;
}

// The kind of change comes as an argument and not in the JSON, so both go to ParseChange.
void OnFriendChange(int type, const char* result, const char*, const void*) {
  const FriendChangeEvent event = Friend::ParseChange(type, result ? result : "");
  if (auto handler = FriendsSlot().Get()) PostToUiInGeneration([handler, event] { handler(event); });
}

void OnFriendProfile(const char* accid, const char* profile, const char*, const void* user_data) {
  auto callback = TakeCallback<Friend::GetFriendProfileCallback>(user_data);
  // Copied because the task runs after this function has returned, when the SDK's pointer may no
  // longer be valid. It is passed beside the profile so the program can tell whose answer this is
  // even when the profile came without an account.
  const std::string account = accid ? accid : "";
  const FriendProfile parsed = ProfileOf(nim_common::ParseJsonObject(profile ? profile : ""));
  if (*callback)
    PostToUiInGeneration([callback = std::move(*callback), account, parsed] { callback(account, parsed); });
}

NoticeSlot<SubscribeEvent::OnlineEventCallback>& OnlineSlot() {
  static auto* slot = new NoticeSlot<SubscribeEvent::OnlineEventCallback>();
  return *slot;
}

// An event without the online flag reads as offline.
OnlineEvent EventOf(const Json::Value& item) {
  return {TextOf(item, user::kEventAccid), FlagOf(item, user::kEventOnline)};
}

// The code is passed on with whatever events were read, so the callback runs for a failed request
// too and has to check the code itself.
void OnSubscribed(int code, const char* result, const void* user_data) {
  auto callback = TakeCallback<SubscribeEvent::SubscribeCallback>(user_data);
  std::list<OnlineEvent> events;
  for (const Json::Value& item : ParseArray(result)) {
    if (item.isObject()) events.push_back(EventOf(item));
  }
  if (*callback)
    PostToUiInGeneration([callback = std::move(*callback), code, events] { callback(code, events); });
}

void OnOnlineEvent(const char* event, const void*) {
  const OnlineEvent parsed = EventOf(nim_common::ParseJsonObject(event ? event : ""));
  if (auto handler = OnlineSlot().Get()) PostToUiInGeneration([handler, parsed] { handler(parsed); });
}

NoticeSlot<Robot::RobotChangedCallback>& RobotsSlot() {
  static auto* slot = new NoticeSlot<Robot::RobotChangedCallback>();
  return *slot;
}

void OnCards(const char* result, const char*, const void* user_data) {
  auto callback = TakeCallback<User::GetUserNameCardCallback>(user_data);
  auto cards = User::ParseNameCards(result ? result : "");
  // An empty callback is dropped here, because calling it on the UI thread would throw.
  if (*callback) PostToUiInGeneration([callback = std::move(*callback), cards] { callback(cards); });
}

void OnCardsChanged(const char* result, const char*, const void*) {
  auto cards = User::ParseNameCards(result ? result : "");
  if (auto handler = CardsSlot().Get()) PostToUiInGeneration([handler, cards] { handler(cards); });
}

// The list completion keeps the records of one flag.
struct ListQuery {
  // Holds the mute list's callback as well; the flag below tells which list was asked for.
  User::GetBlackListCallback callback;
  // True keeps the records with set_black_, false those with set_mute_.
  bool black = true;
};

// The reply carries both flags for each account, so the choice is made here. With A blocked, B
// muted and C both, a black list query gives A and C, and a mute list query gives B and C.
void OnList(int code, const char* result, const char*, const void* user_data) {
  auto query = TakeCallback<ListQuery>(user_data);
  std::list<BlackMuteListInfo> records;
  for (const auto& record : RecordsOf(ParseArray(result))) {
    if (query->black ? record.set_black_ : record.set_mute_) records.push_back(record);
  }
  // The callback is moved out of the query and into the task, so the query record itself need not
  // outlive this function.
  if (query->callback)
    PostToUiInGeneration([callback = std::move(query->callback), code, records] { callback(code, records); });
}

// The text has two shapes, told apart by type: a full sync brings an array, which fills all_, and
// the other types bring one object, which fills one_. A handler must look at type_ first, because
// the other member stays at its default.
void OnRelation(int type, const char* result, const char*, const void*) {
  SpecialRelationshipChangeEvent event;
  event.type_ = static_cast<NIMUserSpecialRelationshipChangeType>(type);
  if (type == kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList) {
    event.all_ = RecordsOf(ParseArray(result));
  } else {
    const Json::Value object = nim_common::ParseJsonObject(result ? result : "");
    event.one_.accid_ = TextOf(object, user::kRelationAccid);
    // Both flags are read whatever the type, and one that the notice leaves out is false. A
    // handler should therefore use the flag that its type_ speaks of and not take the other as
    // news.
    event.one_.set_black_ = FlagOf(object, "black");
    event.one_.set_mute_ = FlagOf(object, "mute");
  }
  if (auto handler = RelationSlot().Get()) PostToUiInGeneration([handler, event] { handler(event); });
}

void OnRobots(int rescode, int type, const char* result, const char*, const void*) {
  std::list<RobotInfo> robots;
  for (const Json::Value& item : ParseArray(result)) {
    if (!item.isObject()) continue;
    // Filled by position: the order of account, name, icon and intro must match RobotInfo.
    robots.push_back({TextOf(item, user::kRobotAccid), TextOf(item, user::kRobotName),
                      TextOf(item, user::kRobotIcon), TextOf(item, user::kRobotIntro)});
  }
  if (auto handler = RobotsSlot().Get())
    PostToUiInGeneration([handler, rescode, type, robots] { handler(rescode, type, robots); });
}

// The SDK's first argument is not passed on, so the callback sees the teams alone; a reply without
// teams gives a count of 0 and an empty list.
void OnTeams(int, const char* result, const char*, const void* user_data) {
  auto callback = TakeCallback<Team::QueryAllMyTeamsInfoCallback>(user_data);
  std::list<TeamInfo> teams;
  for (const Json::Value& item : ParseArray(result)) {
    if (!item.isObject()) continue;
    TeamInfo team;
    team.tid_ = TextOf(item, user::kTeamId);
    team.name_ = TextOf(item, user::kTeamName);
    team.icon_ = TextOf(item, user::kTeamIcon);
    team.creator_ = TextOf(item, user::kTeamOwner);
    team.member_count_ = item[user::kTeamMemberCount].isInt() ? item[user::kTeamMemberCount].asInt() : 0;
    team.type_ = item[user::kTeamType].isInt() ? item[user::kTeamType].asInt() : 0;
    teams.push_back(std::move(team));
  }
  if (*callback) {
    PostToUiInGeneration([callback = std::move(*callback), teams] {
      // The count is taken from the list, so items skipped above are not counted: three array
      // items of which one is no object give 2.
      callback(static_cast<int>(teams.size()), teams);
    });
  }
}

// Serves GetBlacklist and GetMutelist with the same SDK call; they differ in the flag that OnList
// filters by.
bool QueryList(const User::GetBlackListCallback& cb, bool black) {
  auto query = Entry<nim_user_get_mute_blacklist_func>("nim_user_get_mute_blacklist");
  if (!query) return false;
  // release() gives up ownership to user_data, and OnList takes the record back. This comes after
  // the entry point check, so nothing is allocated when the function is missing.
  query("", OnList, std::make_unique<ListQuery>(ListQuery{cb, black}).release());
  return true;
}

}  // namespace

// Marks the name as given even when it is empty, so that a name cleared on purpose differs from
// one that was not sent.
void UserNameCard::SetName(const std::string& name) {
  name_ = name;
  value_available_flag_ |= kUserNameCardKeyName;
}

void UserNameCard::SetIconUrl(const std::string& url) {
  icon_url_ = url;
  value_available_flag_ |= kUserNameCardKeyIconUrl;
}

// Merges a partial card into this one: fields that other does not mark as given keep their value.
// If this card has a name and an icon and other brings a new name, the name changes and the icon
// stays. The accounts are not compared, so the caller must pair cards of the same user.
void UserNameCard::Update(const UserNameCard& other) {
  if (other.ExistValue(kUserNameCardKeyName)) name_ = other.name_;
  if (other.ExistValue(kUserNameCardKeyIconUrl)) icon_url_ = other.icon_url_;
  if (other.ExistValue(kUserNameCardKeySignature)) signature_ = other.signature_;
  if (other.ExistValue(kUserNameCardKeyGender)) gender_ = other.gender_;
  if (other.ExistValue(kUserNameCardKeyBirthday)) birthday_ = other.birthday_;
  // The union of both sets of flags; the fields above were assigned directly, so this is where
  // their bits are set.
  value_available_flag_ |= other.value_available_flag_;
}

std::list<UserNameCard> User::ParseNameCards(const std::string& json) {
  std::list<UserNameCard> cards;
  for (const Json::Value& item : ParseArray(json.c_str())) {
    // A card that names no account cannot be matched to a user and is skipped; the rest of the
    // array is still read.
    if (!item.isObject() || !item[user::kCardAccid].isString()) continue;
    UserNameCard card(item[user::kCardAccid].asString());
    if (item[user::kCardName].isString()) card.SetName(item[user::kCardName].asString());
    if (item[user::kCardIcon].isString()) card.SetIconUrl(item[user::kCardIcon].asString());
    // Here the value and its bit are set by hand and must go together. With the bit missing,
    // ExistValue and Update would treat the signature as not sent; the same holds for gender and
    // birthday below.
    if (item[user::kCardSign].isString()) {
      card.signature_ = item[user::kCardSign].asString();
      card.value_available_flag_ |= kUserNameCardKeySignature;
    }
    // A gender sent as text is passed over and its bit stays clear, so Update leaves the gender
    // already known.
    if (item[user::kCardGender].isInt()) {
      card.gender_ = item[user::kCardGender].asInt();
      card.value_available_flag_ |= kUserNameCardKeyGender;
    }
    if (item[user::kCardBirth].isString()) {
      card.birthday_ = item[user::kCardBirth].asString();
      card.value_available_flag_ |= kUserNameCardKeyBirthday;
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

bool User::GetUserNameCardOnline(const std::list<std::string>& accids,
                                 const GetUserNameCardCallback& cb,
                                 const std::string& json_extension) {
  auto query = Entry<nim_user_get_user_name_card_online_func>("nim_user_get_user_name_card_online");
  if (!query) return false;
  Json::Value array(Json::arrayValue);
  for (const std::string& accid : accids) array.append(accid);
  // The temporary JSON text lives until the end of this statement, so its pointer is valid during
  // the call but not for longer.
  query(nim_common::CompactJson(array).c_str(), json_extension.c_str(), OnCards, GiveCallback(cb));
  return true;
}

void User::RegUserNameCardChangedCb(const UserNameCardChangedCallback& cb,
                                    const std::string& json_extension) {
  // Set before registering, so that the first notice finds the handler. With an empty cb the SDK
  // gets a null function instead.
  CardsSlot().Set(cb);
  if (auto reg = Entry<nim_user_reg_user_name_card_changed_cb_func>(
          "nim_user_reg_user_name_card_changed_cb"))
    reg(json_extension.c_str(), cb ? OnCardsChanged : nullptr, nullptr);
}

bool User::GetBlacklist(const GetBlackListCallback& cb, const std::string&) {
  return QueryList(cb, true);
}

bool User::GetMutelist(const GetMuteListCallback& cb, const std::string&) {
  return QueryList(cb, false);
}

void User::RegSpecialRelationshipChangedCb(const SpecialRelationshipChangedCallback& cb,
                                           const std::string& json_extension) {
  RelationSlot().Set(cb);
  if (auto reg = Entry<nim_user_reg_special_relationship_changed_cb_func>(
          "nim_user_reg_special_relationship_changed_cb"))
    reg(json_extension.c_str(), cb ? OnRelation : nullptr, nullptr);
}

// Takes profiles from two places, a single one under "info" and several under "list", and puts
// them in one list with the "info" profile first. A change with neither has an empty profiles_ and
// is told by its type and accid_.
FriendChangeEvent Friend::ParseChange(int type, const std::string& json) {
  FriendChangeEvent event;
  event.type_ = static_cast<NIMFriendChangeType>(type);
  const Json::Value object = nim_common::ParseJsonObject(json);
  event.accid_ = TextOf(object, user::kFriendAccid);
  // This "type" inside the JSON is the kind of verification, not the change type passed as an
  // argument. Without it verify_type_ keeps its default.
  if (object["type"].isInt()) event.verify_type_ = static_cast<NIMVerifyType>(object["type"].asInt());
  if (object["info"].isObject()) event.profiles_.push_back(ProfileOf(object["info"]));
  if (object["list"].isArray()) {
    for (const Json::Value& item : object["list"]) {
      if (item.isObject()) event.profiles_.push_back(ProfileOf(item));
    }
  }
  return event;
}

void Friend::RegChangeCb(const FriendChangeCallback& cb, const std::string& json_extension) {
  FriendsSlot().Set(cb);
  if (auto reg = Entry<nim_friend_reg_changed_cb_func>("nim_friend_reg_changed_cb"))
    reg(json_extension.c_str(), cb ? OnFriendChange : nullptr, nullptr);
}

bool Friend::GetFriendProfile(const std::string& accid, const GetFriendProfileCallback& cb,
                              const std::string& json_extension) {
  auto query = Entry<nim_friend_get_profile_func>("nim_friend_get_profile");
  if (!query) return false;
  // The answer comes through OnFriendProfile. When the entry point is missing, the function has
  // already returned false and cb is not called.
  query(accid.c_str(), json_extension.c_str(), OnFriendProfile, GiveCallback(cb));
  return true;
}

// Also ends a subscription: with subscribe false the same SDK function gets the same account list,
// and the answer comes back through the same completion. Later changes of state arrive through
// RegOnlineEventCb's handler, not through cb.
bool SubscribeEvent::SubscribeOnline(const std::list<std::string>& accids, bool subscribe,
                                     const SubscribeCallback& cb, const std::string& json_extension) {
  auto call = Entry<nim_subscribe_online_async_func>("nim_subscribe_online_async");
  if (!call) return false;
  Json::Value array(Json::arrayValue);
  // Accounts are passed on as given, repeated ones included; an empty list is sent as an empty
  // array.
  for (const std::string& accid : accids) array.append(accid);
  call(nim_common::CompactJson(array).c_str(), subscribe, json_extension.c_str(), OnSubscribed,
       GiveCallback(cb));
  return true;
}

void SubscribeEvent::RegOnlineEventCb(const OnlineEventCallback& cb,
                                      const std::string& json_extension) {
  OnlineSlot().Set(cb);
  if (auto reg = Entry<nim_subscribe_reg_online_event_cb_func>("nim_subscribe_reg_online_event_cb"))
    reg(json_extension.c_str(), cb ? OnOnlineEvent : nullptr, nullptr);
}

void Robot::RegChangedCallback(const RobotChangedCallback& cb, const std::string& json_extension) {
  // Replaces the earlier handler for later notices; a task already posted holds its own copy and
  // still calls the old one.
  RobotsSlot().Set(cb);
  if (auto reg = Entry<nim_robot_reg_changed_callback_func>("nim_robot_reg_changed_callback"))
    reg(json_extension.c_str(), cb ? OnRobots : nullptr, nullptr);
}

bool Team::QueryAllMyTeamsInfoAsync(const QueryAllMyTeamsInfoCallback& cb,
                                    const std::string& json_extension) {
  auto query = Entry<nim_team_query_all_my_teams_info_async_func>(
      "nim_team_query_all_my_teams_info_async");
  if (!query) return false;
  // Handing over the callback is the last step, once the function is known to exist, so each
  // callback given away goes with a request made.
  query(json_extension.c_str(), OnTeams, GiveCallback(cb));
  return true;
}

}  // namespace nim
