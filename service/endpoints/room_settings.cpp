// A room's settings that every member hears of: admins set and removed by the owner (custom
// messages 501 and 502) and the room password, changed by the owner or an admin (503). The
// messages come from the service's account.
#include <algorithm>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

// The values of "type" in a set-admin request; the same text is passed on to the room in the
// message's data.
constexpr std::string_view kAdminSet = "1";
constexpr std::string_view kAdminRemoved = "2";

// Sends one custom message to the room. The error text is dropped, so a message that could not be
// sent does not change the answer: by then the setting is already stored.
void Tell(ImRooms& rooms, const RoomRecord& room, int type, const Json::Value& data) {
  std::string error;
  rooms.SendCustomAs(room.room_id, type, data, "", &error);
}

// None, or exactly four ASCII digits: what the password window lets a member type.
bool IsRoomPassword(std::string_view password) {
  // An empty password passes, which is how a room is left without one. The digits are compared
  // directly, so the result does not depend on the locale.
  return password.empty() || (password.size() == p::kRoomPasswordDigits &&
                              std::ranges::all_of(password, [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

// Both handlers work in the same order: check the caller, check the values, store the change, then
// tell the room. The captured context and rooms must outlive the router.
void RegisterRoomSettingEndpoints(Router& router, ServiceContext& context, ImRooms& rooms) {
  router.AddJson(p::kContentHost, p::kPathSetAdmin, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    // Only the owner gets further; an admin can change the password below but cannot name or
    // remove admins.
    if (room->owner_token != user->token) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwner);
    const std::string type = TextParam(call.params, "type");
    if (type != kAdminSet && type != kAdminRemoved) {
      return Reply::Fail(p::kCodeFailed, p::kMsgBadAdminType);
    }
    auto target = context.store.FindUserByToken(TextParam(call.params, "user_token"));
    if (!target) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    // The owner is refused as a target for setting and removing alike, so he never enters the
    // admin list through here.
    if (target->token == room->owner_token) return Reply::Fail(p::kCodeFailed, p::kMsgAdminOwner);
    // Looked up so that the limit stops only a new admin: naming someone already on a full list
    // again is not refused, and neither is a removal.
    const bool listed = std::ranges::find(room->admin_tokens, target->token) != room->admin_tokens.end();
    if (type == kAdminSet && !listed && room->admin_tokens.size() >= p::kMostAdmins) {
      return Reply::Fail(p::kCodeFailed, p::kMsgTooManyAdmins);
    }
    // The room hears of it only when the store reports true; otherwise no message goes out, and
    // the owner still gets a plain success.
    if (context.store.SetRoomAdmin(room->room_id, target->uid, type == kAdminSet)) {
      Json::Value data(Json::objectValue);
      data["adminUserId"] = target->token;
      data["type"] = type;
      data["roomId"] = room->room_id;
      Tell(rooms, *room, type == kAdminSet ? rc::kCustomAdminSet : rc::kCustomAdminRemoved, data);
      context.log("room admin " + std::string(type == kAdminSet ? "set " : "removed ") +
                  target->mobile + " in " + room->room_id);
    }
    return Reply::Ok();
  });

  router.AddJson(p::kContentHost, p::kPathRoomPassword, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    // The owner is tested apart from the list because the handler above keeps him out of it.
    const bool allowed = room->owner_token == user->token ||
                         std::ranges::find(room->admin_tokens, user->token) != room->admin_tokens.end();
    if (!allowed) return Reply::Fail(p::kCodeFailed, p::kMsgNotOwnerOrAdmin);
    const std::string password = TextParam(call.params, "password");
    if (!IsRoomPassword(password)) return Reply::Fail(p::kCodeFailed, p::kMsgBadRoomPassword);
    // Stored before the room is told, so the message never announces a password that was refused
    // above. An empty one is stored and sent in the same way.
    context.store.SetRoomPassword(room->room_id, password);
    Json::Value data(Json::objectValue);
    data["password"] = password;
    data["roomId"] = room->room_id;
    // Sent after every accepted request, with no test whether the password differs from the one
    // before.
    Tell(rooms, *room, rc::kCustomPassword, data);
    return Reply::Ok();
  });
}

}  // namespace talvo::service
