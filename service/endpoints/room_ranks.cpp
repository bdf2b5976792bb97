// The room's rankings from its gifts: the contribution ranking (what each gave, "give/topList")
// and the charm ranking (what each received, "week/topList"), each headed by the user its last
// 402/403 named, at most 20 entries, paged by "pageno" and "pagesize" within those.
#include <algorithm>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {

namespace {

namespace p = protocol;
using Ranking = RoomCommandEngine::Ranking;

// One entry under the keys of a rank row.
Json::Value RankEntryJson(const UserRecord& user, std::int64_t total) {
  Json::Value entry(Json::objectValue);
  entry["token"] = user.token;
  entry["nickname"] = user.nickname;
  entry["avatar"] = user.avatar;
  entry["birthday"] = user.birthday;
  entry["gender"] = user.gender;
  entry["is_auth"] = std::to_string(user.is_auth);
  entry["diamond_vip_level_v2"] = user.diamond_vip_level;
  entry["diamond_vip_name_v2"] = "";
  entry["money"] = std::to_string(total);
  entry["is_redonline"] = "0";
  return entry;
}

Reply RankingReply(ServiceContext& context, RoomCommandEngine& engine, const ApiCall& call,
                   Ranking kind) {
  Reply refusal;
  if (!SessionUser(context, call, "token", &refusal)) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
  if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  const int page = std::max(0, IntParam(call.params, "pageno", 0));
  int size = IntParam(call.params, "pagesize", p::kRankingSize);
  if (size < 1 || size > p::kRankingSize) size = p::kRankingSize;
  const auto entries = engine.RankingOf(room->room_id, kind, p::kRankingSize);
  Json::Value result(Json::arrayValue);
  const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(size);
  for (std::size_t i = first; i < entries.size() && i < first + static_cast<std::size_t>(size); ++i) {
    // A user gone from the store since is left out rather than listed without a name.
    if (auto user = context.store.FindUserByToken(entries[i].token)) {
      result.append(RankEntryJson(*user, entries[i].total));
    }
  }
  return Reply::Ok(result);
}

}  // namespace

void RegisterRoomRankEndpoints(Router& router, ServiceContext& context, RoomCommandEngine& engine) {
  router.AddJson(p::kContentHost, p::kPathRicherRank, [&context, &engine](const ApiCall& call) {
    return RankingReply(context, engine, call, Ranking::kRicher);
  });
  router.AddJson(p::kContentHost, p::kPathCharmRank, [&context, &engine](const ApiCall& call) {
    return RankingReply(context, engine, call, Ranking::kCharm);
  });
}

}  // namespace talvo::service
