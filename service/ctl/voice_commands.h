// The operator's commands on the voice rooms: list the voice sessions with their streams, cut an
// account's voice control links, count what the relay forwarded and dropped.
#pragma once

#include <functional>

#include "service/ctl/command_table.h"
#include "service/im/im_gateway.h"
#include "service/voice/relay_core.h"
#include "service/voice/voice_gateway.h"

namespace talvo::service {

// Runs a task on the voice control's thread; false when that thread is stopping.
using VoicePoster = std::function<bool(std::function<void()>)>;

// The commands run on the listener's thread; what they ask of the voice rooms is asked on the
// voice control's thread, and they wait (bounded) for its answer.
void RegisterVoiceCommands(CommandTable& table, voice::VoiceGateway& voice, VoicePoster post,
                           const voice::RelayCore& relay, ImGateway& accounts);

}  // namespace talvo::service
