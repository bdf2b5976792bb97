// The blind-date round's charm (api::GetRoundCharm) and its reset at the end of a round
// (api::ResetRoundCharm: the host on the host seat, the owner or an admin).
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/room_command_engine.h"

namespace talvo::service {

void RegisterRoundCharmEndpoints(Router& router, ServiceContext& context, RoomCommandEngine& engine) {
  namespace p = protocol;
  router.AddJson(p::kContentHost, p::kPathRoundCharm, [&context, &engine](const ApiCall& call) {
    Reply refusal;
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    return Reply::Ok(engine.RoundCharmJson(room->room_id));
  });
  router.AddJson(p::kContentHost, p::kPathResetRoundCharm, [&context, &engine](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
    if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    if (!engine.ResetRoundCharm(CommandRoomOf(*room), user->token)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgNotRoomManager);
    }
    context.log("round charm reset by " + user->mobile + " in " + room->room_id);
    return Reply::Ok();
  });
}

}  // namespace talvo::service
