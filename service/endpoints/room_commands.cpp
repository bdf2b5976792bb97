// The room protocol's endpoints: speak commands through the room-command engine, broadcast as
// notification 312 to every member of the chat room; the room information with the engine's
// state; a member who leaves the chat room gives up his seat ("00"); chat mutes ("16"/"17").
#include <json/writer.h>

#include <string>

#include "platform/nim/protocol/im_room_protocol.h"
#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/room_command_codes.h"
#include "service/room/room_command_engine.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

}  // namespace

// Built from a record read for the same request, so a change of host, admins or template in the
// store counts from the next command on.
CommandRoom CommandRoomOf(const RoomRecord& room) {
  // Values are matched by position, so their order must follow the fields of CommandRoom.
  return CommandRoom{room.room_id,   room.title,      room.tag,         room.templet,
                     room.owner_token, room.host_token, room.admin_tokens};
}

// The lookup keeps a reference to the context, which must outlive whatever holds the lookup. It
// reads the store at each call, and a token without a user gives nullopt.
RoomCommandEngine::UserLookup CommandUsers(ServiceContext& context) {
  return [&context](const std::string& token) -> std::optional<CommandUser> {
    auto user = context.store.FindUserByToken(token);
    if (!user) return std::nullopt;
    return CommandUser{user->token,  user->nickname, user->avatar,
                       user->gender, user->birthday, user->diamond_vip_level};
  };
}

// Speak commands and departures both go out through here, so clients parse one form: the info as
// JSON text, with `by` as the sender.
void BroadcastRoomCommand(ImRooms& rooms, std::int64_t chat_room_id, const std::string& by,
                          const Json::Value& info) {
  rooms.NotifyAll(chat_room_id, im_room::kNotifyCommand, by, WriteJson(info));
}

// The handlers and listeners registered here hold references, so context, rooms and engine must
// outlive the router and the chat rooms.
void RegisterRoomCommandEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                                  RoomCommandEngine& engine) {
  router.AddJson(p::kRoomHost, p::kPathSpeakCommand, [&context, &rooms, &engine](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, rc::kParamToken, &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, rc::kParamRoomId));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    // A closed room has its own code, which lets a client tell it from a room that does not exist.
    if (room->status != 1) return Reply::Fail(p::kCodeRoomClosed, p::kMsgRoomNotOpen);
    // The acting token comes from the session's user; what the texts mean for the command is left
    // to the engine.
    const CommandInput input{user->token,
                             TextParam(call.params, rc::kParamCmd),
                             TextParam(call.params, rc::kParamSeatIndex),
                             TextParam(call.params, rc::kParamSeatType),
                             TextParam(call.params, rc::kParamRelationIndex),
                             TextParam(call.params, rc::kParamRelationToken)};
    const std::int64_t chat_room_id = room->chat_room_id;
    // Membership is passed as a callback, so the engine can ask about a token other than the
    // caller's without knowing ImRooms.
    const CommandOutcome outcome =
        engine.Apply(CommandRoomOf(*room), input, [&rooms, chat_room_id](const std::string& token) {
          return rooms.IsMember(chat_room_id, token);
        });
    if (!outcome.accepted) {
      context.log("room command " + input.cmd + " by " + user->mobile + " refused: " +
                  outcome.refusal);
      return Reply::Fail(p::kCodeFailed, outcome.refusal);
    }
    // Accepted but without effect: the caller gets success, and the mute, the broadcast and the
    // order boss step are all skipped.
    if (!outcome.broadcast) {
      context.log("room command " + input.cmd + " by " + user->mobile + ": nothing to change");
      return Reply::Ok();
    }
    // The mute is given as an end time, not a duration: now plus kChatMuteSeconds sets it, 0 lifts
    // it. It falls on the outcome's token, not on the sender's.
    if (outcome.chat_mute != CommandOutcome::ChatMute::kNone) {
      rooms.SetChatMute(chat_room_id, outcome.chat_mute_token,
                        outcome.chat_mute == CommandOutcome::ChatMute::kSet
                            ? context.now() + rc::kChatMuteSeconds
                            : 0);
    }
    if (input.cmd == rc::kLeaveRoom) context.store.MarkRoomEntered(user->uid, room->room_id, false);
    // Sent before TellOrderBoss, so members hear of the seat change before the 406 that names its
    // holder as boss.
    BroadcastRoomCommand(rooms, chat_room_id, user->token, outcome.info);
    TellOrderBoss(context, rooms, *room, outcome.info);
    return Reply::Ok();
  });

  // The room's information: its record and the seats, wait lists and section of the engine.
  router.AddJsonPrefix(p::kRoomHost, p::kPathRoomInfo, [&context, &engine](const ApiCall& call) {
    auto room = context.store.FindRoom(call.path_tail);
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (room->status != 1) return Reply::Fail(p::kCodeRoomClosed, p::kMsgRoomNotOpen);
    Json::Value data = RoomJson(*room, {false, true});
    const Json::Value state = engine.StateJson(CommandRoomOf(*room));
    // On a shared key the engine's live value replaces the record's.
    for (const std::string& key : state.getMemberNames()) data[key] = state[key];
    return Reply::Ok(data);
  });

  // Whoever leaves the chat room gives up his seat and places.
  rooms.SetLeaveListener([&context, &rooms, &engine](std::int64_t chat_room_id,
                                                     const std::string& account) {
    // The chat service knows only its own room id, so the record is found by it; a chat room
    // without a record is ignored.
    auto room = context.store.FindRoomByChatRoom(chat_room_id);
    if (!room) return;
    // An empty result means there is nothing to announce, and nobody is notified.
    if (auto info = engine.MemberGone(CommandRoomOf(*room), account)) {
      BroadcastRoomCommand(rooms, chat_room_id, account, *info);
    }
  });
  // This listener receives the room's own id, the key of the engine's state, so no lookup is
  // needed.
  rooms.AddCloseListener([&engine](const std::string& room_id) { engine.Forget(room_id); });
}

}  // namespace talvo::service
