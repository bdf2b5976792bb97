// The operator's commands on the voice rooms: list the voice sessions with their streams, cut an
// account's voice control links, count what the relay forwarded and dropped.
#pragma once

#include "service/ctl/command_table.h"
#include "service/im/im_gateway.h"
#include "service/voice/relay_core.h"
#include "service/voice/voice_gateway.h"

namespace talvo::service {

void RegisterVoiceCommands(CommandTable& table, voice::VoiceGateway& voice, const voice::RelayCore& relay,
                           ImGateway& accounts);

}  // namespace talvo::service
