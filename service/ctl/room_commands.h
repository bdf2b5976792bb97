// The operator's commands on rooms that go through the room protocol: a change of a room's
// title, tag and template told as "23", a burst of a member's text messages, members on no
// link, and the gift runs' window.
#pragma once

#include "service/ctl/command_table.h"
#include "service/im/im_rooms.h"
#include "service/room/gift_combo.h"
#include "service/room/room_command_engine.h"
#include "service/service_context.h"

namespace talvo::service {

void RegisterRoomCtlCommands(CommandTable& table, ServiceContext& context, ImRooms& rooms,
                             RoomCommandEngine& engine, GiftCombos& combos);

}  // namespace talvo::service
