// The operator's commands on the IM gateway: refuse or delay an account's next logins, cut its
// links, silence its heartbeats, send raw frames, list its clients; close a chat room, list its
// members, shorten the entry tokens' lifetime.
#pragma once

#include "service/ctl/command_table.h"
#include "service/im/im_gateway.h"

namespace talvo::service {

void RegisterImCommands(CommandTable& table, ImGateway& gateway);

}  // namespace talvo::service
