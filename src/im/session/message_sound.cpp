#include "im/session/message_sound.h"

#include "app/config/settings.h"

namespace session {

bool IsMessageSoundOn(const std::wstring& msg_switch) { return msg_switch == kMsgSwitchOn; }

bool IsMessageSoundOn() { return IsMessageSoundOn(ReadGlobalConfig(kMsgSwitchKey)); }

}  // namespace session
