// The people of a room: its admin and host lists, the host change, the radio host's guards, the
// notice, and the service's kick-out, which sends the member out of the chat room (reason 2, 313
// to the others) on the word of its owner, an admin or the host, the same rule as the chat
// room's own kick (an admin sends out no other admin).
#include <algorithm>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

bool ManagesRoom(const RoomRecord& room, const std::string& token) {
  return room.owner_token == token || room.host_token == token || IsRoomAdmin(room, token);
}

// The users of these tokens that still exist, in order; `add` completes each user's object.
template <typename Add>
Json::Value UserList(ServiceContext& context, const std::vector<std::string>& tokens, Add add) {
  Json::Value list(Json::arrayValue);
  for (const auto& token : tokens) {
    auto user = context.store.FindUserByToken(token);
    if (!user) continue;
    Json::Value item = RoomUserJson(*user);
    add(*user, item);
    list.append(std::move(item));
  }
  return list;
}

// A list of the room's people for a logged-in account; `pick` chooses the tokens.
template <typename Pick, typename Add>
Reply RoomList(ServiceContext& context, const ApiCall& call, const char* room_key, Pick pick,
               Add add) {
  Reply refusal;
  if (!SessionUser(context, call, "token", &refusal)) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, room_key));
  if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  return Reply::Ok(UserList(context, pick(*room), [&](const UserRecord& user, Json::Value& item) {
    add(*room, user, item);
  }));
}

}  // namespace

void RegisterRoomPeopleEndpoints(Router& router, ServiceContext& context, ImRooms& rooms) {
  router.AddJson(p::kContentHost, p::kPathAdminList, [&context](const ApiCall& call) {
    return RoomList(
        context, call, "room_id", [](const RoomRecord& room) { return room.admin_tokens; },
        [](const RoomRecord&, const UserRecord&, Json::Value&) {});
  });

  router.AddJson(p::kContentHost, p::kPathHostList, [&context](const ApiCall& call) {
    // The host of the host seat, then the hosts the owner added; "status" "1" marks one the
    // service has not confirmed yet.
    return RoomList(
        context, call, "roomId",
        [&context](const RoomRecord& room) {
          std::vector<std::string> hosts;
          if (!room.host_token.empty()) hosts.push_back(room.host_token);
          for (const UserRecord& host : context.store.ListedHosts(room.room_id)) {
            if (host.token != room.host_token) hosts.push_back(host.token);
          }
          return hosts;
        },
        [&context](const RoomRecord& room, const UserRecord& user, Json::Value& item) {
          const bool pending = user.token != room.host_token &&
                               context.store.ListedHostPending(room.room_id, user.uid).value_or(false);
          item["status"] = pending ? p::kHostPending : p::kHostConfirmed;
        });
  });

  // The listed host follows the host seat: the client asks after a take-on ("13", by a manager
  // or the new host himself) or a leave ("14", an empty host) of that seat.
  router.AddJson(p::kContentHost, p::kPathChangeHost, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    const std::string host_token = TextParam(call.params, "host_token");
    std::optional<UserRecord> host;
    if (!host_token.empty()) {
      host = context.store.FindUserByToken(host_token);
      if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    }
    if (!ManagesRoom(*room, user->token) && !(host && host->token == user->token)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgNotRoomManager);
    }
    context.store.SetRoomHost(room->room_id, host ? host->uid : 0);
    context.log("room host of " + room->room_id + " now " + (host ? host->mobile : "nobody") +
                " by " + user->mobile);
    return Reply::Ok();
  });

  router.AddJson(p::kContentHost, p::kPathRoomNotice, [&context](const ApiCall& call) {
    Reply refusal;
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "ruzeRazoId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    const RoomNoticeRecord notice = context.store.RoomNotice(room->room_id);
    Json::Value result(Json::objectValue);
    result["roomId"] = room->room_id;
    result["title"] = room->title;
    result["welcomeMessage"] = notice.welcome_message;
    result["content"] = notice.content;
    return Reply::Ok(result);
  });

  // Asked by the host's token alone: the ranking is public.
  router.AddJson(p::kContentHost, p::kPathGuardList, [&context](const ApiCall& call) {
    auto host = context.store.FindUserByToken(TextParam(call.params, "host_token"));
    if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    Json::Value list(Json::arrayValue);
    for (const auto& guard : context.store.GuardSeats(host->uid)) list.append(GuardJson(guard));
    return Reply::Ok(list);
  });

  router.AddJson(p::kContentHost, p::kPathKickOut, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (!ManagesRoom(*room, user->token)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgNotRoomManager);
    }
    auto target = context.store.FindUserByToken(TextParam(call.params, "userToken"));
    if (!target) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    if (target->token == room->owner_token) return Reply::Fail(p::kCodeFailed, p::kMsgKickOwner);
    if (target->token == user->token) return Reply::Fail(p::kCodeFailed, p::kMsgKickSelf);
    // Admins are each other's peers, as in the chat room's own kick: only the owner sends an
    // admin out.
    if (user->token != room->owner_token && IsRoomAdmin(*room, user->token) &&
        IsRoomAdmin(*room, target->token)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgKickAdmin);
    }
    // A member already gone has nothing left to leave.
    if (rooms.KickOut(room->chat_room_id, target->token, user->token, user->nickname)) {
      context.log("room kick-out " + target->mobile + " from " + room->room_id + " by " +
                  user->mobile);
    }
    return Reply::Ok();
  });
}

}  // namespace talvo::service
