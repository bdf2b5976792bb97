// The library's one export: the engine factory, found by name by the program.
#include "platform/agora/agora_rtc_engine.h"
#include "platform/agora/rtc_engine.h"

extern "C" __attribute__((visibility("default"))) agora::rtc::IRtcEngine* createAgoraRtcEngine() {
  return agora_sdk::RtcEngine::Create(nullptr);
}
