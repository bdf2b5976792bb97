/*
 * Keeps one account's special relations, friends and teams in memory, mirrors them to the
 * account's store and tells the program of changes through TalkNotices. Data comes in as answers
 * to request_ or as link frames given to OnNotice. The list queries answer from memory once the
 * list is synced, else from the store if it marks that kind as synced, else by asking the service;
 * cards go the other way, service first and store on failure. Accids are lowercased before they
 * serve as map or store keys, so a new lookup must do the same. Callbacks capture `this`, so the
 * object has to outlive its open requests.
 */
#include "platform/nim/sdk/talk/user_core.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/nim/c_api/nim_user_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/common/lower_ascii.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_user_protocol.h"
#include "platform/nim/sdk/link/sdk_log.h"
#include "platform/nim/sdk/talk/talk_notices.h"

namespace nim_sdk {

namespace {

namespace im = im_link;
namespace user = im_user;

using nim_common::LowerAscii;

// The kinds of the account's stored user data.
constexpr char kStoredCards[] = "card";
constexpr char kStoredFriends[] = "friend";
constexpr char kStoredRelations[] = "relation";
constexpr char kStoredTeams[] = "team";

// Only objects whose texts are texts: a card, robot or team the program can read safely.
Json::Value ObjectsOf(const Json::Value& list) {
  // Anything but an array, such as the null of an absent key, gives an empty array, so answers can
  // be passed in unchecked. The filter looks at the item's kind and not at its fields; callers
  // test the id field themselves.
  Json::Value objects(Json::arrayValue);
  if (!list.isArray()) return objects;
  for (const Json::Value& item : list) {
    if (item.isObject()) objects.append(item);
  }
  return objects;
}

}  // namespace

UserCore::UserCore(TalkCore::Requester request, TalkCore* talk)
    : request_(std::move(request)), talk_(talk) {}

// Looked up on each use, because whether the store is open can change between calls. The pointer
// belongs to talk_; null turns the writes below into no-ops while the lists in memory go on
// working.
MsgStore* UserCore::Store() const {
  return talk_ && talk_->store().IsOpen() ? &talk_->store() : nullptr;
}

// Store writes in this class are followed by this call, which has talk_ schedule the commit; a new
// writer needs it too.
void UserCore::Stored() {
  if (talk_) talk_->ScheduleCommit();
}

// Replaces the whole kind, so an entry the service no longer lists leaves the store as well. Items
// without a text id are skipped, and ids that differ only in case share one entry: "Bob" followed
// by "bob" leaves the second item under "bob".
void UserCore::StoreList(const char* kind, const Json::Value& list, const char* id_key) {
  MsgStore* store = Store();
  if (!store) return;
  std::map<std::string, Json::Value> all;
  for (const Json::Value& item : list) {
    if (item.isObject() && item[id_key].isString()) all[LowerAscii(item[id_key].asString())] = item;
  }
  store->ReplaceUserData(kind, all);
  Stored();
}

// Without `merge` the card replaces the stored one. With it, the card's keys are laid over the
// stored card: {x:1, y:2} merged with {y:3} is kept as {x:1, y:3}. A card without a text accid has
// no key to be stored under and is ignored.
void UserCore::StoreCard(const Json::Value& card, bool merge) {
  MsgStore* store = Store();
  if (!store || !card.isObject() || !card[user::kCardAccid].isString()) return;
  const std::string accid = LowerAscii(card[user::kCardAccid].asString());
  Json::Value kept = card;
  if (merge) {
    const auto all = store->UserData(kStoredCards);
    if (auto found = all.find(accid); found != all.end()) {
      kept = found->second;
      // Only top-level keys are merged; a nested value is replaced as a whole.
      for (const auto& key : card.getMemberNames()) kept[key] = card[key];
    }
  }
  store->PutUserData(kStoredCards, accid, kept);
  Stored();
}

// Writes the flags in relations_ to the store, so the map must be updated first. `accid` has to be
// lowercased already, since it is used unchanged as the key of both.
void UserCore::StoreRelation(const std::string& accid) {
  MsgStore* store = Store();
  if (!store) return;
  const Flags& flags = relations_[accid];
  // An account with neither flag is the same as no entry, so its row is deleted; this matches
  // RelationList, which leaves such accounts out.
  if (!flags.black && !flags.mute) {
    store->DeleteUserData(kStoredRelations, accid);
  } else {
    Json::Value item(Json::objectValue);
    item[user::kRelationAccid] = accid;
    item[user::kRelationBlack] = flags.black;
    item[user::kRelationMute] = flags.mute;
    store->PutUserData(kStoredRelations, accid, item);
  }
  Stored();
}

// Runs four requests one after another, each sent from the answer to the one before: relations,
// friends, teams, robots. A failed code skips only that step's data and the chain goes on. Each
// answer checks `current` first, so one arriving after the login ended changes nothing and stops
// the chain without calling `done`.
void UserCore::SyncAtLogin(std::function<bool()> current, std::function<void()> done) {
  relations_synced_ = false;
  teams_synced_ = false;
  request_(user::kTypeRelations, Json::Value(Json::objectValue),
           [this, current, done](int code, const Json::Value& data) {
             if (!current()) return;
             if (code == im::kCodeOk) {
               // ApplyRelations only adds or overwrites; without the clear, an account the service
               // no longer lists would keep its old flags.
               relations_.clear();
               ApplyRelations(data[user::kKeyRelations]);
               relations_synced_ = true;
               StoreList(kStoredRelations, RelationList(), user::kRelationAccid);
               TalkNotices::RelationChanged(kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList,
                                            nim_common::CompactJson(RelationList()));
             }
             SyncFriends(current, [this, current, done] {
               SyncTeams(current, [this, current, done] {
                 request_(user::kTypeRobots, Json::Value(Json::objectValue),
                          [current, done](int code, const Json::Value& data) {
                            if (!current()) return;
                            // The robots are passed on to the program and not kept here, so there
                            // is no query for them.
                            if (code == im::kCodeOk)
                              TalkNotices::RobotsChanged(
                                  nim_common::CompactJson(ObjectsOf(data[user::kKeyRobots])));
                            done();
                          });
               });
             });
           });
}

void UserCore::SyncFriends(std::function<bool()> current, std::function<void()> done) {
  friends_synced_ = false;
  request_(user::kTypeFriends, Json::Value(Json::objectValue),
           [this, current, done](int code, const Json::Value& data) {
             if (!current()) return;
             if (code == im::kCodeOk) {
               SetFriends(data[user::kKeyFriends]);
               Json::Value list(Json::arrayValue);
               // The list is built from the map and not from the answer, so the program is told
               // each account once and gets no profile that lacks a text accid.
               for (const auto& [accid, profile] : friends_) list.append(profile);
               Json::Value result(Json::objectValue);
               result["list"] = list;
               TalkNotices::FriendChanged(kNIMFriendChangeTypeSyncList,
                                          nim_common::CompactJson(result));
             }
             done();
           });
}

// Replaces the friends in memory and in the store. Both the login's sync and FriendProfile's own
// request end here.
void UserCore::SetFriends(const Json::Value& list) {
  friends_.clear();
  for (const Json::Value& profile : ObjectsOf(list)) {
    if (profile[user::kFriendAccid].isString())
      friends_[LowerAscii(profile[user::kFriendAccid].asString())] = profile;
  }
  // Set even when the list is empty: from now on an account not found in friends_ means "no
  // friend" and no longer "not asked yet".
  friends_synced_ = true;
  StoreList(kStoredFriends, ObjectsOf(list), user::kFriendAccid);
}

void UserCore::SyncTeams(std::function<bool()> current, std::function<void()> done) {
  request_(user::kTypeTeams, Json::Value(Json::objectValue),
           [this, current, done](int code, const Json::Value& data) {
             if (!current()) return;
             // No notice goes out for the teams, unlike relations and friends; the program gets
             // them by calling Teams.
             if (code == im::kCodeOk) SetTeams(data[user::kKeyTeams]);
             done();
           });
}

void UserCore::SetTeams(const Json::Value& list) {
  // Kept as an array in the service's order, while the store holds the same teams keyed by their
  // lowercased id.
  teams_ = ObjectsOf(list);
  teams_synced_ = true;
  StoreList(kStoredTeams, teams_, user::kTeamId);
}

// Applies one change to memory, then to the store, then tells the program. Cases that succeed
// return from inside the switch; whatever leaves it by `break` reaches the log line at the end.
void UserCore::OnFriendNotice(const Json::Value& data) {
  const Json::Value& type = data[user::kKeyType];
  const Json::Value& accid = data[user::kFriendAccid];
  const Json::Value& profile = data[user::kKeyProfile];
  if (!type.isInt() || !accid.isString() || accid.asString().empty()) {
    SdkLog("dropped a malformed friend notice");
    return;
  }
  const std::string account = LowerAscii(accid.asString());
  Json::Value result(Json::objectValue);
  switch (type.asInt()) {
    case user::kFriendAdded:
      // The profile is optional here: without one nothing is kept, but the program still hears of
      // the new friend.
      if (profile.isObject()) {
        friends_[account] = profile;
        if (MsgStore* store = Store()) store->PutUserData(kStoredFriends, account, profile);
        Stored();
      }
      result[user::kFriendAccid] = account;
      result["type"] = kNIMVerifyTypeAdd;
      TalkNotices::FriendChanged(kNIMFriendChangeTypeRequest, nim_common::CompactJson(result));
      return;
    case user::kFriendDeleted:
      friends_.erase(account);
      if (MsgStore* store = Store()) store->DeleteUserData(kStoredFriends, account);
      Stored();
      result[user::kFriendAccid] = account;
      TalkNotices::FriendChanged(kNIMFriendChangeTypeDel, nim_common::CompactJson(result));
      return;
    case user::kFriendUpdated:
      // An update without a profile has nothing to apply, so it counts as malformed. A valid one
      // replaces the old profile whole, without merging.
      if (!profile.isObject()) break;
      friends_[account] = profile;
      if (MsgStore* store = Store()) store->PutUserData(kStoredFriends, account, profile);
      Stored();
      result["info"] = profile;
      TalkNotices::FriendChanged(kNIMFriendChangeTypeUpdate, nim_common::CompactJson(result));
      return;
    default:
      break;
  }
  SdkLog("dropped a malformed friend notice");
}

// `done` runs before this returns when memory or the store can answer, and later when the service
// has to be asked; callers must cope with both.
void UserCore::FriendProfile(const std::string& accid,
                             std::function<void(const Json::Value&)> done) {
  // Reads friends_ when it is run, not when it is made, so after a request it sees what SetFriends
  // has just filled in. `done` gets null for an account that is not found, also after a failed
  // request.
  auto answer = [this, accid, done] {
    auto found = friends_.find(LowerAscii(accid));
    done(found == friends_.end() ? Json::Value() : found->second);
  };
  if (friends_synced_) return answer();
  // The synced mark is what gives a missing row its meaning: without it, absence could also mean
  // that the friends were never fetched.
  if (MsgStore* store = Store(); store && store->UserDataSynced(kStoredFriends)) {
    const auto stored = store->UserData(kStoredFriends);
    auto found = stored.find(LowerAscii(accid));
    return done(found == stored.end() ? Json::Value() : found->second);
  }
  request_(user::kTypeFriends, Json::Value(Json::objectValue),
           [this, answer](int code, const Json::Value& data) {
             if (code == im::kCodeOk) SetFriends(data[user::kKeyFriends]);
             answer();
           });
}

// Adds or overwrites entries and removes none; callers with a full list clear relations_ first.
void UserCore::ApplyRelations(const Json::Value& relations) {
  if (!relations.isArray()) return;
  for (const Json::Value& item : relations) {
    if (!item.isObject() || !item[user::kRelationAccid].isString()) continue;
    Flags& flags = relations_[LowerAscii(item[user::kRelationAccid].asString())];
    // A flag that is missing or not a boolean counts as off, so an item sets both flags: one with
    // only black true also switches mute off.
    flags.black = item[user::kRelationBlack].isBool() && item[user::kRelationBlack].asBool();
    flags.mute = item[user::kRelationMute].isBool() && item[user::kRelationMute].asBool();
  }
}

Json::Value UserCore::RelationList() const {
  Json::Value list(Json::arrayValue);
  for (const auto& [accid, flags] : relations_) {
    // A notice that switches an account's last flag off leaves its entry in the map, so such
    // entries are skipped here.
    if (!flags.black && !flags.mute) continue;
    Json::Value item(Json::objectValue);
    item[user::kRelationAccid] = accid;
    item[user::kRelationBlack] = flags.black;
    item[user::kRelationMute] = flags.mute;
    list.append(item);
  }
  return list;
}

// The result tells whether the frame's type belongs here, not whether its content was good:
// malformed user notices are logged and still return true, so that they count as handled.
bool UserCore::OnNotice(const im_link::Frame& frame) {
  if (frame.type == user::kTypeCardChanged) {
    if (!frame.data[user::kKeyCards].isArray()) {
      SdkLog("dropped a malformed name-card notice");
      return true;
    }
    const Json::Value cards = ObjectsOf(frame.data[user::kKeyCards]);
    // The store gets the merged card, while the program is told just the fields the notice
    // carried.
    for (const Json::Value& card : cards) StoreCard(card, true);
    TalkNotices::CardsChanged(nim_common::CompactJson(cards));
    return true;
  }
  // Online events are checked, lowercased and passed on; they are not kept in memory or in the
  // store.
  if (frame.type == user::kTypeOnlineEvent) {
    const Json::Value& accid = frame.data[user::kEventAccid];
    const Json::Value& online = frame.data[user::kEventOnline];
    if (!accid.isString() || accid.asString().empty() || !online.isBool()) {
      SdkLog("dropped a malformed online event");
      return true;
    }
    Json::Value event(Json::objectValue);
    event[user::kEventAccid] = LowerAscii(accid.asString());
    event[user::kEventOnline] = online.asBool();
    TalkNotices::OnlineEvent(nim_common::CompactJson(event));
    return true;
  }
  if (frame.type == user::kTypeFriendChanged) {
    OnFriendNotice(frame.data);
    return true;
  }
  if (frame.type != user::kTypeRelationChanged) return false;
  const Json::Value& type = frame.data[user::kKeyType];
  const Json::Value& accid = frame.data[user::kRelationAccid];
  const Json::Value& on = frame.data[user::kKeyOn];
  // The type must be one of the two known values before `black` is worked out below, where any
  // other number would be taken for mute.
  if (!type.isInt() || !accid.isString() || accid.asString().empty() || !on.isBool() ||
      (type.asInt() != user::kRelationBlackChanged && type.asInt() != user::kRelationMuteChanged)) {
    SdkLog("dropped a malformed relationship notice");
    return true;
  }
  const bool black = type.asInt() == user::kRelationBlackChanged;
  // Creates the entry for an account seen for the first time, with both flags off; only the flag
  // named by the notice is then changed.
  Flags& flags = relations_[LowerAscii(accid.asString())];
  (black ? flags.black : flags.mute) = on.asBool();
  StoreRelation(LowerAscii(accid.asString()));
  Json::Value result(Json::objectValue);
  result[user::kRelationAccid] = LowerAscii(accid.asString());
  result[black ? "black" : "mute"] = on.asBool();
  TalkNotices::RelationChanged(type.asInt(), nim_common::CompactJson(result));
  return true;
}

// Entries that are not text or are empty are dropped first, so the batches below can rely on every
// account being a usable text.
void UserCore::QueryCards(const Json::Value& accounts, std::function<void(const Json::Value&)> done) {
  Json::Value texts(Json::arrayValue);
  if (accounts.isArray()) {
    for (const Json::Value& account : accounts) {
      if (account.isString() && !account.asString().empty()) texts.append(account);
    }
  }
  QueryCardsFrom(texts, 0, Json::Value(Json::arrayValue), std::move(done));
}

// Handles the accounts from `from` up to `end`, then calls itself from the answer for the rest, so
// only one batch is open at a time. With 150 per batch, 320 accounts go as 0-149, 150-299 and
// 300-319; the call with `from` 320 then hands over the collected cards. An empty list reaches
// `done` at once, without a request.
void UserCore::QueryCardsFrom(Json::Value accounts, Json::ArrayIndex from, Json::Value cards,
                              std::function<void(const Json::Value&)> done) {
  if (from >= accounts.size()) {
    done(cards);
    return;
  }
  Json::Value ask(Json::objectValue);
  ask[user::kKeyAccounts] = Json::Value(Json::arrayValue);
  const Json::ArrayIndex end =
      std::min<Json::ArrayIndex>(accounts.size(), from + user::kMaxCardsAsked);
  for (Json::ArrayIndex i = from; i < end; ++i) ask[user::kKeyAccounts].append(accounts[i]);
  request_(user::kTypeCards, ask,
           [this, accounts, from, end, cards, done](int code, const Json::Value& data) mutable {
             if (code == im::kCodeOk) {
               for (const Json::Value& card : ObjectsOf(data[user::kKeyCards])) {
                 // A card asked for replaces the stored one, unlike a card from a notice, which is
                 // merged.
                 StoreCard(card, false);
                 cards.append(card);
               }
             } else if (MsgStore* store = Store()) {
               // Not asked (no link): what the account last knew of them.
               const auto stored = store->UserData(kStoredCards);
               // The store stands in for this batch only. Accounts it does not know are left out,
               // so the result can be shorter than the question and must be matched by accid, not
               // by position.
               for (Json::ArrayIndex i = from; i < end; ++i) {
                 auto found = stored.find(LowerAscii(accounts[i].asString()));
                 if (found != stored.end()) cards.append(found->second);
               }
             }
             // Goes on after a failed batch too, so `done` is still reached. The lambda is mutable
             // because its captured copies are moved along here.
             QueryCardsFrom(std::move(accounts), end, std::move(cards), std::move(done));
           });
}

void UserCore::MuteBlackList(std::function<void(int, const Json::Value&)> done) {
  if (relations_synced_) {
    done(im::kCodeOk, RelationList());
    return;
  }
  if (MsgStore* store = Store(); store && store->UserDataSynced(kStoredRelations)) {
    Json::Value list(Json::arrayValue);
    // The rows were written in the same form as RelationList's items, so they can be handed out
    // unchanged.
    for (const auto& [accid, item] : store->UserData(kStoredRelations)) list.append(item);
    done(im::kCodeOk, list);
    return;
  }
  request_(user::kTypeRelations, Json::Value(Json::objectValue),
           [this, done](int code, const Json::Value& data) {
             // relations_synced_ stays false on a failure, so the next call tries again.
             if (code != im::kCodeOk) return done(code, Json::Value(Json::arrayValue));
             relations_.clear();
             ApplyRelations(data[user::kKeyRelations]);
             relations_synced_ = true;
             done(code, RelationList());
           });
}

void UserCore::Subscribe(const Json::Value& accounts, bool on,
                         std::function<void(int, const Json::Value&)> done) {
  Json::Value ask(Json::objectValue);
  // Anything but an array is sent as an empty list.
  ask[user::kKeyAccounts] = accounts.isArray() ? accounts : Json::Value(Json::arrayValue);
  ask[user::kKeyOn] = on;
  request_(user::kTypeSubscribe, ask, [done](int code, const Json::Value& data) {
    done(code, code == im::kCodeOk ? ObjectsOf(data[user::kKeyEvents]) : Json::Value(Json::arrayValue));
  });
}

// The callback has no code, so a failed request looks like an account without teams; teams_synced_
// then stays false and the next call asks again.
void UserCore::Teams(std::function<void(const Json::Value&)> done) {
  if (teams_synced_) return done(teams_);
  if (MsgStore* store = Store(); store && store->UserDataSynced(kStoredTeams)) {
    Json::Value list(Json::arrayValue);
    for (const auto& [tid, team] : store->UserData(kStoredTeams)) list.append(team);
    return done(list);
  }
  request_(user::kTypeTeams, Json::Value(Json::objectValue),
           [this, done](int code, const Json::Value& data) {
             if (code != im::kCodeOk) return done(Json::Value(Json::arrayValue));
             SetTeams(data[user::kKeyTeams]);
             done(teams_);
           });
}

}  // namespace nim_sdk
