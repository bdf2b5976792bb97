/*
 * Answers the queries of logged-in links about user cards, relations, friends, robots, teams and
 * online state, and pushes changes of these to the accounts they concern. Handle builds one answer
 * per frame, while the changing methods write to the store first and then notify, so that a client
 * hears the state already stored. Blacklist and mute flags live in the store of ImTalk, which must
 * therefore outlive this object. subscribers_ links the two halves for online state: subscribe
 * frames fill it and OnOnlineChange reads it.
 */
#include "service/im/im_users.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "platform/nim/common/lower_ascii.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/protocol/im_user_protocol.h"

namespace talvo::service {

namespace {

namespace im = im_link;
namespace user = im_user;

constexpr char kRobotAccount[] = "talvo_robot";
constexpr char kRobotName[] = "小助手";
constexpr char kRobotIntro[] = "Talvo 的机器人";
constexpr char kTeamId[] = "6000001";
constexpr char kTeamName[] = "Talvo 体验群";
// The team is the first three demo users; its icon and the robot's are pictures the service
// serves (the thumbnail form of two demo avatars).
constexpr const char* kTeamMobiles[] = {"13800000001", "13800000002", "13800000003"};
constexpr char kTeamIconSize[] = "?imageView2/0/w/120/h/120";
constexpr char kRobotIconSize[] = "?imageView2/0/w/100/h/100";

using nim_common::LowerAscii;

// Empty when no user has this mobile number.
std::string AvatarOf(ServiceContext& context, const char* mobile) {
  const auto found = context.store.FindUserByMobile(mobile);
  return found ? found->avatar : "";
}

}  // namespace

// The account id is the token in lower case. Ids coming from clients are lowered before they are
// looked up, so both sides must keep to this form.
Json::Value CardJson(const UserRecord& record) {
  Json::Value card(Json::objectValue);
  card[user::kCardAccid] = LowerAscii(record.token);
  card[user::kCardName] = record.nickname;
  card[user::kCardIcon] = record.avatar;
  card[user::kCardSign] = record.sign;
  // The store keeps gender as text: "1" and "2" become numbers, and anything else, the empty
  // string included, becomes 0.
  card[user::kCardGender] = record.gender == "1" ? 1 : record.gender == "2" ? 2 : 0;
  card[user::kCardBirth] = record.birthday;
  return card;
}

ImUsers::ImUsers(ServiceContext& context, ImTalk& talk, ImTalk::Sender send,
                 ImTalk::LinksOf links_of)
    : context_(context), talk_(talk), send_(std::move(send)), links_of_(std::move(links_of)) {}

// Handle's last branch takes every type it does not test for as a teams query, so a type added
// here needs its own branch there.
bool ImUsers::IsUserFrame(const std::string& type) {
  return type == user::kTypeCards || type == user::kTypeRelations || type == user::kTypeRobots ||
         type == user::kTypeTeams || type == user::kTypeFriends || type == user::kTypeSubscribe;
}

Json::Value ImUsers::Robot(ServiceContext& context) {
  Json::Value robot(Json::objectValue);
  robot[user::kRobotAccid] = kRobotAccount;
  robot[user::kRobotName] = kRobotName;
  robot[user::kRobotIcon] = AvatarOf(context, kTeamMobiles[1]) + kRobotIconSize;
  robot[user::kRobotIntro] = kRobotIntro;
  return robot;
}

// Built afresh at each query, so a changed avatar of the first member shows at once. That member
// is also the owner, with an empty id when the store has no such user.
Json::Value ImUsers::Team(ServiceContext& context) {
  Json::Value team(Json::objectValue);
  team[user::kTeamId] = kTeamId;
  team[user::kTeamName] = kTeamName;
  team[user::kTeamIcon] = AvatarOf(context, kTeamMobiles[0]) + kTeamIconSize;
  team[user::kTeamType] = 0;
  team[user::kTeamMemberCount] = static_cast<int>(std::size(kTeamMobiles));
  const auto owner = context.store.FindUserByMobile(kTeamMobiles[0]);
  team[user::kTeamOwner] = owner ? LowerAscii(owner->token) : "";
  return team;
}

bool ImUsers::Handle(const ImTalk::Caller& caller, const im::Frame& frame, std::string* error) {
  if (frame.rid <= 0) {
    *error = "a " + frame.type + " without a request id";
    return false;
  }
  Json::Value answer(Json::objectValue);
  if (frame.type == user::kTypeCards) {
    const Json::Value& accounts = frame.data[user::kKeyAccounts];
    // One entry that is no string, or one account too many, refuses the whole list; the array test
    // comes first because the others rely on it.
    const bool well_formed =
        accounts.isArray() && accounts.size() <= user::kMaxCardsAsked &&
        std::all_of(accounts.begin(), accounts.end(), [](const Json::Value& a) { return a.isString(); });
    if (!well_formed) {
      Answer(caller, frame, im_talk::kCodeBadMessage);
      return true;
    }
    answer[user::kKeyCards] = Cards(accounts);
  } else if (frame.type == user::kTypeRelations) {
    Json::Value list(Json::arrayValue);
    for (const FlagRow& row : talk_.store().Flags(caller.uid)) {
      const auto peer = context_.store.FindUserByUid(row.peer);
      // A flag whose peer is not found has no account id to report, so the row is left out.
      if (!peer) continue;
      Json::Value relation(Json::objectValue);
      relation[user::kRelationAccid] = LowerAscii(peer->token);
      relation[user::kRelationBlack] = row.black;
      relation[user::kRelationMute] = row.mute;
      list.append(relation);
    }
    answer[user::kKeyRelations] = list;
  } else if (frame.type == user::kTypeFriends) {
    // Set as an array beforehand, so that an account without friends gets an empty list and not a
    // missing key.
    answer[user::kKeyFriends] = Json::Value(Json::arrayValue);
    for (const FriendRecord& record : context_.store.Friends(caller.uid)) {
      Json::Value profile(Json::objectValue);
      profile[user::kFriendAccid] = LowerAscii(record.token);
      profile[user::kFriendFlag] = 1;
      profile[user::kFriendAlias] = record.alias;
      answer[user::kKeyFriends].append(profile);
    }
  } else if (frame.type == user::kTypeSubscribe) {
    const Json::Value& accounts = frame.data[user::kKeyAccounts];
    const Json::Value& on = frame.data[user::kKeyOn];
    const bool well_formed =
        accounts.isArray() && accounts.size() <= user::kMaxCardsAsked && on.isBool() &&
        std::all_of(accounts.begin(), accounts.end(), [](const Json::Value& a) { return a.isString(); });
    if (!well_formed) {
      Answer(caller, frame, im_talk::kCodeBadMessage);
      return true;
    }
    answer[user::kKeyEvents] = Json::Value(Json::arrayValue);
    for (const Json::Value& account : accounts) {
      const auto target = context_.store.FindUserByToken(LowerAscii(account.asString()));
      // An unknown account is passed over without an error; the client notices by its missing
      // event.
      if (!target) continue;
      if (on.asBool()) {
        // Kept by account and not by link, so the events reach every link of the subscriber;
        // subscribing twice changes nothing. The answer carries the present state, since later
        // events tell only of changes.
        subscribers_[target->uid].insert(caller.uid);
        Json::Value event(Json::objectValue);
        event[user::kEventAccid] = LowerAscii(target->token);
        event[user::kEventOnline] = !links_of_(target->uid).empty();
        answer[user::kKeyEvents].append(event);
      } else {
        // The lookup may leave an empty set behind, which OnOnlineChange treats like no entry.
        // Unsubscribing puts no event in the answer.
        subscribers_[target->uid].erase(caller.uid);
      }
    }
  } else if (frame.type == user::kTypeRobots) {
    answer[user::kKeyRobots].append(Robot(context_));
  } else {
    // The comparison is by content, as caller.mobile is a std::string. An account outside the team
    // gets an empty list, still with code 200.
    const bool member = std::any_of(std::begin(kTeamMobiles), std::end(kTeamMobiles),
                                    [&](const char* mobile) { return mobile == caller.mobile; });
    answer[user::kKeyTeams] = Json::Value(Json::arrayValue);
    if (member) answer[user::kKeyTeams].append(Team(context_));
  }
  Answer(caller, frame, im::kCodeOk, answer);
  return true;
}

// Duplicates are found after lowering: "ABC" and "abc" give one card, in the place of the first.
// Unknown accounts are left out, so the answer can be shorter than the question.
Json::Value ImUsers::Cards(const Json::Value& accounts) {
  Json::Value cards(Json::arrayValue);
  std::set<std::string> seen;
  for (const Json::Value& account : accounts) {
    const std::string token = LowerAscii(account.asString());
    if (!seen.insert(token).second) continue;
    if (auto found = context_.store.FindUserByToken(token)) cards.append(CardJson(*found));
  }
  return cards;
}

bool ImUsers::ChangeCard(std::int64_t uid, const std::optional<std::string>& nickname,
                         const std::optional<std::string>& avatar) {
  auto changed = context_.store.UpdateProfile(uid, nickname, avatar);
  if (!changed) return false;
  Json::Value data(Json::objectValue);
  // A list of one card, so that the push has the same shape as the answer to a cards query.
  data[user::kKeyCards].append(CardJson(*changed));
  // The account itself comes first, for its own clients; the set keeps it from being told twice
  // should it also be among its peers.
  std::set<std::int64_t> told{uid};
  for (std::int64_t peer : talk_.store().Peers(uid)) told.insert(peer);
  for (std::int64_t account : told) Notify(account, user::kTypeCardChanged, data);
  return true;
}

// Being friends means being in the store's friend list of `uid`; nullopt says they are not, and
// SetFollow and SetAlias use it as that test. The profile has the same fields as an entry of the
// friends answer.
std::optional<Json::Value> ImUsers::FriendProfile(std::int64_t uid, std::int64_t friend_uid) {
  for (const FriendRecord& record : context_.store.Friends(uid)) {
    if (record.uid != friend_uid) continue;
    Json::Value profile(Json::objectValue);
    profile[user::kFriendAccid] = LowerAscii(record.token);
    profile[user::kFriendFlag] = 1;
    profile[user::kFriendAlias] = record.alias;
    return profile;
  }
  return std::nullopt;
}

// `accid` is the other side of the friendship, not the account being told. A deletion comes
// without a profile.
void ImUsers::NotifyFriend(std::int64_t uid, int type, const std::string& accid,
                           const std::optional<Json::Value>& profile) {
  Json::Value data(Json::objectValue);
  data[user::kKeyType] = type;
  data[user::kFriendAccid] = accid;
  if (profile) data[user::kKeyProfile] = *profile;
  Notify(uid, user::kTypeFriendChanged, data);
}

// Whether a friendship began or ended is read from the store before and after the write, not
// concluded from `on`. A follow that makes no friendship, or one repeated, gives the same result
// both times and nobody is notified.
void ImUsers::SetFollow(std::int64_t follower, std::int64_t followee, bool on) {
  const bool before = FriendProfile(follower, followee).has_value();
  context_.store.SetFollow(follower, followee, on);
  const bool after = FriendProfile(follower, followee).has_value();
  if (before == after) return;
  const auto a = context_.store.FindUserByUid(follower);
  const auto b = context_.store.FindUserByUid(followee);
  if (!a || !b) return;
  const int type = after ? user::kFriendAdded : user::kFriendDeleted;
  NotifyFriend(follower, type, LowerAscii(b->token),
               after ? FriendProfile(follower, followee) : std::nullopt);
  // The profile is read again from this side, because the alias in it is the one this account gave
  // the other.
  NotifyFriend(followee, type, LowerAscii(a->token),
               after ? FriendProfile(followee, follower) : std::nullopt);
}

bool ImUsers::SetAlias(std::int64_t uid, std::int64_t friend_uid, const std::string& alias) {
  if (!FriendProfile(uid, friend_uid)) return false;
  context_.store.SetFriendAlias(uid, friend_uid, alias);
  // Read again after the write so that the push carries the new alias. Using it unchecked rests on
  // the friendship found above still standing. Only `uid` is told, as the alias is its own.
  const auto profile = FriendProfile(uid, friend_uid);
  NotifyFriend(uid, user::kFriendUpdated, (*profile)[user::kFriendAccid].asString(), profile);
  return true;
}

void ImUsers::OnOnlineChange(std::int64_t uid, bool online) {
  auto found = subscribers_.find(uid);
  // Checked before the store is asked, so a change nobody follows costs one lookup in the map.
  if (found == subscribers_.end() || found->second.empty()) return;
  const auto record = context_.store.FindUserByUid(uid);
  if (!record) return;
  Json::Value event(Json::objectValue);
  event[user::kEventAccid] = LowerAscii(record->token);
  event[user::kEventOnline] = online;
  for (std::int64_t subscriber : found->second) Notify(subscriber, user::kTypeOnlineEvent, event);
}

// `owner` is the one who blacklists or mutes, `peer` the one it is done to. ImTalk's Accept asks
// the same store with the receiver as owner, so a blacklisting holds from the next message on.
// Only the owner is notified; the peer is not told.
void ImUsers::SetFlag(std::int64_t owner, std::int64_t peer, TalkStore::Flag flag, bool on) {
  talk_.store().SetFlag(owner, peer, flag, on);
  const auto record = context_.store.FindUserByUid(peer);
  Json::Value data(Json::objectValue);
  // Any flag other than kBlack is announced as a mute change, so a further flag would need its own
  // case.
  data[user::kKeyType] =
      flag == TalkStore::Flag::kBlack ? user::kRelationBlackChanged : user::kRelationMuteChanged;
  data[user::kRelationAccid] = record ? LowerAscii(record->token) : "";
  data[user::kKeyOn] = on;
  Notify(owner, user::kTypeRelationChanged, data);
}

void ImUsers::Answer(const ImTalk::Caller& caller, const im::Frame& request, int code,
                     const Json::Value& data) {
  send_(caller.link_id, im::BuildFrame(request.type, request.rid, code, data));
}

// The text is built once and sent to each link. An account with no link gets nothing and the
// notice is not kept, so a client has to query for the state after it logs in.
void ImUsers::Notify(std::int64_t uid, const char* type, const Json::Value& data) {
  const std::string text = im::BuildFrame(type, 0, std::nullopt, data);
  for (std::uint64_t link : links_of_(uid)) send_(link, text);
}

}  // namespace talvo::service
