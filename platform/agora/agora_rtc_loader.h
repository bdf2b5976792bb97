// The program's side of the Agora SDK: loads libagora_rtc_sdk.so from the program folder
// (once; it stays loaded) and finds its engine factory by name.
#pragma once

#include <string>

#include "platform/agora/agora_rtc_engine.h"

namespace agora_loader {

// The factory, or null with *error saying why (the library or the function missing).
AgoraRtcEngineFactory LoadFactory(std::string* error);
// A new engine through the factory; null when the library or factory is missing.
agora::rtc::IRtcEngine* CreateEngine(std::string* error);

}  // namespace agora_loader
