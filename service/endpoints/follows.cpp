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
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kMonth = 30 * kDay;

year_month_day DateOf(std::int64_t seconds) {
  return year_month_day{sys_days{days{seconds / kDay}}};
}

// Whole years from a "yyyy-MM-dd" birthday to now; 0 when it is no such date or lies ahead.
int AgeOf(const std::string& birthday, std::int64_t now) {
  if (birthday.size() != 10 || birthday[4] != '-' || birthday[7] != '-') return 0;
  const int year = std::atoi(birthday.substr(0, 4).c_str());
  const unsigned month = static_cast<unsigned>(std::atoi(birthday.substr(5, 2).c_str()));
  const unsigned day = static_cast<unsigned>(std::atoi(birthday.substr(8, 2).c_str()));
  const year_month_day born{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!born.ok()) return 0;
  const year_month_day today = DateOf(now);
  int age = static_cast<int>(today.year()) - year;
  if (std::chrono::month_day{today.month(), today.day()} < std::chrono::month_day{born.month(), born.day()}) --age;
  return std::max(age, 0);
}

// How long ago the follow began, as the lists show it: "刚刚", "5分钟前", "3小时前", "2天前",
// then the date.
std::string TimeHint(std::int64_t since, std::int64_t now) {
  const std::int64_t ago = std::max<std::int64_t>(now - since, 0);
  if (ago < kMinute) return "刚刚";
  if (ago < kHour) return std::to_string(ago / kMinute) + "分钟前";
  if (ago < kDay) return std::to_string(ago / kHour) + "小时前";
  if (ago < kMonth) return std::to_string(ago / kDay) + "天前";
  const year_month_day date = DateOf(since);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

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
  });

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
  });

  // "keys" is a public number (its owner comes first) or part of a nickname; an empty text
  // finds nobody rather than listing every account. Pages count from 0.
  router.AddJson(p::kContentHost, p::kPathSearchUsers, [&context](const ApiCall& call) {
    Reply refusal;
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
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
      found.append(FoundUserJson(user, now));
    }
    Json::Value result(Json::objectValue);
    result["user"] = found;
    return Reply::Ok(result);
  });
}

}  // namespace talvo::service
