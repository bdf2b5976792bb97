// The operator's commands on what members pay with: an account's diamonds read or set, the
// free gifts' wait, and red packets put into a room and listed.
#pragma once

#include "service/ctl/command_table.h"
#include "service/im/im_rooms.h"
#include "service/room/free_gift_wait.h"
#include "service/room/red_packets.h"
#include "service/service_context.h"

namespace talvo::service {

void RegisterGiftCtlCommands(CommandTable& table, ServiceContext& context, FreeGiftWaits& free_waits,
                             ImRooms& rooms, RedPackets& packets);

}  // namespace talvo::service
