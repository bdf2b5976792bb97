// The lobby: room tabs, room lists, the legacy room search, entering a room and the status of
// the user's own room.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

constexpr int kRoomOpen = 1;
constexpr int kMaxPageSize = 200;
constexpr int kDefaultPageSize = 20;
// About what one room of a list takes as JSON text (the demo's take 700 to 750 bytes), until
// the first is written.
constexpr std::size_t kRoomTextBytes = 1024;

RoomQuery ListQuery(const Json::Value& params, const UserRecord& user) {
  RoomQuery query;
  const std::string type = TextParam(params, "type");
  const std::string templet = TextParam(params, "templet");
  if (type == p::kListTypeHot) {
    query.kind = RoomQuery::Kind::kHot;
  } else if (type == p::kListTypeCollect) {
    query.kind = RoomQuery::Kind::kCollected;
    query.user_uid = user.uid;
  } else if (!templet.empty()) {
    query.kind = RoomQuery::Kind::kTemplate;
    query.templet = IntParam(params, "templet", 0);
  }
  int size = IntParam(params, "pageSize", kDefaultPageSize);
  if (size <= 0) size = kDefaultPageSize;
  query.limit = std::min(size, kMaxPageSize);
  // Pages count from 0.
  query.offset = std::max(0, IntParam(params, "pageNo", 0)) * query.limit;
  return query;
}

// What a page depends on besides the store: its query and the asker (his collected flags).
std::string PageKey(const RoomQuery& query, std::int64_t viewer_uid) {
  return "rooms " + std::to_string(static_cast<int>(query.kind)) + ' ' + std::to_string(query.templet) + ' ' +
         std::to_string(query.user_uid) + ' ' + std::to_string(query.offset) + ' ' +
         std::to_string(query.limit) + ' ' + std::to_string(viewer_uid);
}

// Written straight as text: a page of 200 rooms built as a tree first cost most of its time.
std::string PageText(const std::vector<ListedRoom>& page) {
  JsonText result;
  result.Reserve(kRoomTextBytes * (page.size() + 1));
  result.BeginObject().Key("list").BeginArray();
  for (std::size_t i = 0; i < page.size(); ++i) {
    WriteRoomJson(result, page[i].room, {page[i].collected, false});
    // Rooms of one page are about the same size: room for all as the first took, with a
    // margin, so that a page of long texts is not copied over and over as it grows.
    if (i == 0) result.Reserve(result.size() * (page.size() + 1) * 5 / 4);
  }
  result.EndArray().Key("tip").String("").EndObject();
  return result.Take();
}

// A room the service closed stays closed to its owner too: it counts as frozen.
int OwnRoomStatusCode(std::optional<int> room_status) {
  if (!room_status) return p::kOwnRoomNone;
  return *room_status == kRoomOpen ? p::kOwnRoomExists : p::kOwnRoomFrozen;
}

}  // namespace

void RegisterLobbyEndpoints(Router& router, ServiceContext& context) {
  router.AddJson(p::kContentHost, p::kPathRoomTabs, [&context](const ApiCall& call) {
    Reply refusal;
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
    Json::Value tabs(Json::arrayValue);
    for (const auto& tab : context.store.RoomTabs()) tabs.append(RoomTabJson(tab));
    return Reply::Ok(std::move(tabs));
  }, Router::Runs::kAnyThread);

  router.AddJson(p::kContentHost, p::kPathRoomList, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    // A page is nothing but reads of the store: kept until the next commit, so that a lobby
    // asking for its tab again and again costs no query.
    const RoomQuery query = ListQuery(call.params, *user);
    return Reply::OkText(context.store.KeptAnswer(PageKey(query, user->uid), [&] {
      return PageText(context.store.ListRoomPage(query, user->uid));
    }));
  }, Router::Runs::kAnyThread);

  router.AddLegacyMethod(p::kLegacyHost, p::kMethodSearchRoom, [&context](const ApiCall& call) {
    Reply refusal;
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
    const std::string text = TextParam(call.params, "room_no");
    if (CharacterCount(text) > p::kMaxSearchTextChars) return Reply::Error(p::kErrMissingParam);
    Json::Value result(Json::arrayValue);
    for (const auto& room : context.store.SearchRooms(text)) {
      result.append(RoomSummaryJson(room));
    }
    return Reply::Ok(result);
  });

  router.AddJson(p::kContentHost, p::kPathEnterRoom, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (room->status != kRoomOpen) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotOpen);
    context.store.MarkRoomEntered(user->uid, room->room_id, true);
    return Reply::Ok(RoomJson(*room, {context.store.IsCollected(user->uid, room->room_id), true}));
  });

  router.AddJson(p::kContentHost, p::kPathOwnRoomStatus, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    return Reply::Ok(OwnRoomStatusCode(context.store.OwnRoomStatus(user->uid)));
  });
}

}  // namespace talvo::service
