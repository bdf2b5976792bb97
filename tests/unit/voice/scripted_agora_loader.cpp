// The program's Agora loader, replaced for the engine-on-SDK tests: the SDK's engine is made
// in process, on the scripted room of the test (ScriptedAgoraProbe).
#include "scripted_agora_loader.h"

#include "platform/agora/agora_rtc_loader.h"
#include "platform/agora/rtc_engine.h"

std::shared_ptr<talvo_test::RoomProbe>& ScriptedAgoraProbe() {
  static std::shared_ptr<talvo_test::RoomProbe> probe;
  return probe;
}

namespace agora_loader {

namespace {
agora::rtc::IRtcEngine* MakeScriptedEngine() {
  return agora_sdk::RtcEngine::Create(talvo_test::ScriptedRoomFactory(ScriptedAgoraProbe()));
}
}  // namespace

AgoraRtcEngineFactory LoadFactory(std::string* /*error*/) { return &MakeScriptedEngine; }

agora::rtc::IRtcEngine* CreateEngine(std::string* error) { return LoadFactory(error)(); }

}  // namespace agora_loader
