// The operator's commands on the rooms' rankings and the accounts' bought emoji: a ranking
// total set (a new first told as 402/403, as a gift would) and a purchase's end moved.
#pragma once

#include "service/ctl/command_table.h"
#include "service/im/im_rooms.h"
#include "service/room/room_command_engine.h"
#include "service/service_context.h"

namespace talvo::service {

void RegisterEmojiRankCtlCommands(CommandTable& table, ServiceContext& context, ImRooms& rooms,
                                  RoomCommandEngine& engine);

}  // namespace talvo::service
