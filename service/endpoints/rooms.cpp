// A room's own life: create (or reopen) the owner's room, the open command (a change of title,
// tag or template is broadcast as "23"), leaving, closing it (every chat-room member exits
// with reason 1), and an account's collection of rooms.
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

constexpr int kFirstTemplate = 1;
constexpr int kLastTemplate = 4;

bool IsOwner(const RoomRecord& room, const UserRecord& user) {
  return room.owner_token == user.token;
}

}  // namespace

void RegisterRoomEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                           RoomCommandEngine& engine) {
  router.AddJson(p::kContentHost, p::kPathCreateRoom, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    std::string title = TextParam(call.params, "room_title");
    int templet = IntParam(call.params, "templet", 0);
    const bool named = !TextParam(call.params, "templet").empty();
    // The lobby reopens an owner's room without naming it: the room keeps its title and template.
    if (title.empty() && !named) {
      if (auto own = context.store.FindOwnRoom(user->uid)) {
        title = own->title;
        templet = own->templet;
      }
    }
    if (!IsRoomTitleAcceptable(title)) {
      return Reply::Fail(p::kCodeFailed, CharacterCount(title) > p::kMostRoomTitleChars ? p::kMsgRoomTitleTooLong
                                                                                          : p::kMsgNoRoomTitle);
    }
    if (templet < kFirstTemplate || templet > kLastTemplate) {
      return Reply::Fail(p::kCodeFailed, p::kMsgBadTemplate);
    }
    // A template closed to him (or not offered) is refused whatever the client shows.
    if (named && !IsTemplateOpenTo(*user, templet)) return Reply::Fail(p::kCodeFailed, p::kMsgTemplateClosed);
    const RoomRecord room = context.store.OpenOwnRoom(user->uid, title, templet);
    context.log("room opened " + room.room_id + " by " + user->mobile);
    return Reply::Ok(RoomJson(room, {context.store.IsCollected(user->uid, room.room_id), true}));
  });

  router.AddJson(p::kContentHost, p::kPathLeaveRoom, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    const std::string room_id = TextParam(call.params, "room_id");
    if (!context.store.FindRoom(room_id)) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    context.store.MarkRoomEntered(user->uid, room_id, false);
    return Reply::Ok();
  });

  // Closing: only the owner; the chat room's members are sent out.
  auto close = [&context, &rooms](const ApiCall& call, const std::string& room_id) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(room_id);
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (!IsOwner(*room, *user)) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwner);
    rooms.CloseRoom(room->room_id);
    return Reply::Ok();
  };
  router.AddJson(p::kContentHost, p::kPathCloseOwnRoom, [close](const ApiCall& call) {
    return close(call, TextParam(call.params, "room_id"));
  });
  router.AddJsonPrefix(p::kRoomHost, p::kPathCloseRoom, [close](const ApiCall& call) {
    return close(call, call.path_tail);
  });

  // Collecting is idempotent both ways; the room records then carry "is_collect" for the account.
  auto collect = [&context](const ApiCall& call, bool collected) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    context.store.SetCollected(user->uid, room->room_id, collected);
    return Reply::Ok();
  };
  router.AddJson(p::kContentHost, p::kPathCollectRoom,
                 [collect](const ApiCall& call) { return collect(call, true); });
  router.AddJson(p::kContentHost, p::kPathUnCollectRoom,
                 [collect](const ApiCall& call) { return collect(call, false); });

  router.AddJson(p::kRoomHost, p::kPathOpenRoom, [&context, &rooms, &engine](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (!IsOwner(*room, *user)) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwner);
    const int templet = IntParam(call.params, "template", room->templet);
    if (templet < kFirstTemplate || templet > kLastTemplate) {
      return Reply::Fail(p::kCodeFailed, p::kMsgBadTemplate);
    }
    std::string title = TextParam(call.params, "roomName");
    if (title.empty()) title = room->title;
    const std::string tag = TextParam(call.params, "tag");
    context.store.UpdateRoomInfo(room->room_id, title, tag, templet);
    const RoomRecord changed = *context.store.FindRoom(room->room_id);
    if (title != room->title || tag != room->tag || templet != room->templet) {
      // The members' windows take the new title, tag and template.
      BroadcastRoomCommand(rooms, changed.chat_room_id, user->token,
                           engine.InfoChanged(CommandRoomOf(changed), user->token));
    }
    return Reply::Ok(RoomJson(changed, {false, true}));
  });
}

}  // namespace talvo::service
