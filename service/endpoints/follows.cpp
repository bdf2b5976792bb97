// Follows and fans: following and unfollowing (two who follow each other are IM friends, told
// through the IM link), the whole follow list, the fans list a page at a time, and the user
// search through which people to follow are found.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/im/im_users.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;
// The user's category logos, as the lists show them beside the name.
Json::Value IconsJson(const UserRecord& user) {
  Json::Value icons(Json::arrayValue);
  for (const auto& logo : user.god_cat_logos) icons.append(logo);
  return icons;
}

enum class ListKind { kFollows, kFans };

// One person of a list. The follow list names him by "token" and says whether he follows back;
// the fans list names him by "fansToken".
Json::Value PersonJson(const UserRecord& user, const FollowRecord& follow, std::int64_t now,
                       ListKind kind) {
  Json::Value v(Json::objectValue);
  v[kind == ListKind::kFollows ? "token" : "fansToken"] = user.token;
  v["nickname"] = user.nickname;
  v["avatar"] = user.avatar;
  v["sign"] = user.sign;
  v["timeHint"] = TimeHint(follow.since, now);
  const int vip_level = std::atoi(user.diamond_vip_level.c_str());
  v["vipLevel"] = vip_level;
  v["vipStatus"] = vip_level > 0 ? 1 : 0;
  v["gender"] = std::atoi(user.gender.c_str());
  v["age"] = AgeOf(user.birthday, now);
  if (kind == ListKind::kFollows) v["isFriend"] = follow.mutual ? 1 : 0;
  v["godIcons"] = IconsJson(user);
  return v;
}

Json::Value ListJson(ServiceContext& context, const std::vector<FollowRecord>& follows,
                     ListKind kind) {
  const std::int64_t now = context.now();
  Json::Value list(Json::arrayValue);
  for (const FollowRecord& follow : follows) {
    if (auto user = context.store.FindUserByUid(follow.uid)) list.append(PersonJson(*user, follow, now, kind));
  }
  Json::Value result(Json::objectValue);
  result["list"] = list;
  return result;
}

// One user found by the search: the user object of the room lists (never the mobile number),
// with the keys the add-follows window reads; there is no follow to date, so no time hint.
Json::Value FoundUserJson(const UserRecord& user, std::int64_t now) {
  Json::Value v = RoomUserJson(user);
  v["user_token"] = user.token;
  v["time_hint"] = "";
  v["age"] = std::to_string(AgeOf(user.birthday, now));
  v["god_icons"] = IconsJson(user);
  return v;
}

// Surrounding blanks are typing slips, not part of a name or number.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The logged-in account ("fromUser") and the other one ("toUser"); a refusal when either is
// missing or they are the same.
struct FollowPair {
  std::int64_t from = 0;
  std::int64_t to = 0;
};
std::optional<FollowPair> ReadPair(ServiceContext& context, const ApiCall& call, Reply* refusal) {
  auto from = SessionUser(context, call, "fromUser", refusal);
  if (!from) return std::nullopt;
  auto to = context.store.FindUserByToken(TextParam(call.params, "toUser"));
  if (!to) {
    *refusal = Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    return std::nullopt;
  }
  if (to->uid == from->uid) {
    *refusal = Reply::Fail(p::kCodeFailed, p::kMsgFollowSelf);
    return std::nullopt;
  }
  return FollowPair{from->uid, to->uid};
}

}  // namespace

void RegisterFollowEndpoints(Router& router, ServiceContext& context, ImUsers& users,
                             TalkStore& talk_store) {
  // The follow list, the fans and the search are pure reads of the store: they run on the
  // request threads. Following and unfollowing tell the IM links: the service's thread.
  constexpr auto kAny = Router::Runs::kAnyThread;
  // "isCancelBlack" 1 also lifts the follower's black flag on the one he follows.
  router.AddJson(p::kContentHost, p::kPathFollow, [&context, &users, &talk_store](const ApiCall& call) {
    Reply refusal;
    const auto pair = ReadPair(context, call, &refusal);
    if (!pair) return refusal;
    users.SetFollow(pair->from, pair->to, true);
    if (IntParam(call.params, "isCancelBlack", 0) == 1 &&
        talk_store.HasFlag(pair->from, pair->to, TalkStore::Flag::kBlack)) {
      users.SetFlag(pair->from, pair->to, TalkStore::Flag::kBlack, false);
    }
    return Reply::Ok(Json::Value(Json::objectValue));
  });

  router.AddJson(p::kContentHost, p::kPathUnFollow, [&context, &users](const ApiCall& call) {
    Reply refusal;
    const auto pair = ReadPair(context, call, &refusal);
    if (!pair) return refusal;
    users.SetFollow(pair->from, pair->to, false);
    return Reply::Ok(Json::Value(Json::objectValue));
  });

  router.AddJson(p::kContentHost, p::kPathFollowList, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    return Reply::Ok(ListJson(context, context.store.Followees(user->uid), ListKind::kFollows));
  }, kAny);

  // Pages count from 0.
  router.AddJson(p::kContentHost, p::kPathFansList, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    int size = IntParam(call.params, "pageSize", p::kDefaultFansPageSize);
    if (size <= 0) size = p::kDefaultFansPageSize;
    size = std::min(size, p::kMaxFansPageSize);
    const std::int64_t page = std::max(0, IntParam(call.params, "pageNo", 0));
    const auto fans = context.store.Fans(user->uid, page * size, size);
    return Reply::Ok(ListJson(context, fans, ListKind::kFans));
  }, kAny);

  // "keys" is a public number (its owner comes first) or part of a nickname; an empty text
  // finds nobody rather than listing every account. Pages count from 0. "status" "1" marks a
  // user whose host application to the caller's own room waits.
  router.AddJson(p::kContentHost, p::kPathSearchUsers, [&context](const ApiCall& call) {
    Reply refusal;
    auto caller = SessionUser(context, call, "token", &refusal);
    if (!caller) return refusal;
    // A room owner searches for hosts: one whose application to his room waits is marked so.
    const auto own_room = context.store.FindOwnRoom(caller->uid);
    int size = IntParam(call.params, "pagesize", p::kMaxSearchPageSize);
    if (size <= 0) size = p::kMaxSearchPageSize;
    size = std::min(size, p::kMaxSearchPageSize);
    const std::int64_t page = std::max(0, IntParam(call.params, "pageno", 0));
    const std::string keys = TextParam(call.params, "keys");
    if (CharacterCount(Trimmed(keys)) > p::kMaxSearchTextChars) {
      return Reply::Error(p::kErrMissingParam);
    }
    const std::int64_t now = context.now();
    Json::Value found(Json::arrayValue);
    for (const auto& user : context.store.SearchUsers(Trimmed(keys), page * size, size)) {
      Json::Value item = FoundUserJson(user, now);
      const bool pending =
          own_room && context.store.ListedHostPending(own_room->room_id, user.uid).value_or(false);
      item["status"] = pending ? p::kHostPending : p::kHostConfirmed;
      found.append(item);
    }
    Json::Value result(Json::objectValue);
    result["user"] = found;
    return Reply::Ok(result);
  }, kAny);
}

}  // namespace talvo::service
