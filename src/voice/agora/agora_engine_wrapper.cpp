/*
 * Keeps the process's one engine and its wrapper behind a single lock. GetInstance and GetEngine
 * both create the engine on demand, but only GetInstance initialises it. Release ends it for every
 * holder: engine and wrapper pointers handed out earlier are dead, and the next request makes a
 * new engine. WithAgoraParameters takes no lock and works on whatever engine its caller passes, so
 * the caller must keep that engine alive.
 */
#include "voice/agora/agora_engine_wrapper.h"

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "app/log/log.h"
#include "platform/agora/agora_rtc_loader.h"
#include "platform/media/protocol/voice_control.h"
#include "voice/agora/ag_engine_event_handler.h"
#include "voice/agora/agora_texts.h"

namespace {

constexpr size_t kAppIdBufferSize = 128;

struct Pointers {
  std::mutex lock;
  agora::rtc::IRtcEngine* engine = nullptr;
  // Held in place because the wrapper cannot be copied; its address stays the same until Release
  // resets it.
  std::optional<AgoraEngineWrapper> wrapper;
};

Pointers& Global() {
  // Built on first use, and the language makes that first use thread-safe.
  static Pointers pointers;
  return pointers;
}

// Under the lock.
agora::rtc::IRtcEngine* EnsureEngineLocked(Pointers& global) {
  // A failed creation is not remembered, so each later request tries again and logs again.
  if (!global.engine) {
    std::string error;
    global.engine = agora_loader::CreateEngine(&error);
    if (!global.engine) QLOG_ERR(agora_text::kNoEngineLog) << error;
  }
  return global.engine;
}

}  // namespace

AgoraEngineWrapper* AgoraEngineWrapper::GetInstance() {
  Pointers& global = Global();
  std::lock_guard guard(global.lock);
  agora::rtc::IRtcEngine* engine = EnsureEngineLocked(global);
  if (!engine) return nullptr;
  if (!global.wrapper) global.wrapper.emplace();
  std::array<char, kAppIdBufferSize> app_id{};
  // The service's application id, built into the program.
  std::strncpy(app_id.data(), voice_control::kAgoraAppId, app_id.size() - 1);
  agora::rtc::RtcEngineContext context;
  context.eventHandler = &GetAgEngineEventHandler();
  context.appId = app_id.data();
  engine->initialize(context);
  return &*global.wrapper;
}

agora::rtc::IRtcEngine* AgoraEngineWrapper::GetEngine() {
  Pointers& global = Global();
  std::lock_guard guard(global.lock);
  return EnsureEngineLocked(global);
}

void AgoraEngineWrapper::Release() {
  Pointers& global = Global();
  std::lock_guard guard(global.lock);
  if (global.engine) global.engine->release(false);
  global.engine = nullptr;
  global.wrapper.reset();
}

int WithAgoraParameters(agora::rtc::IRtcEngine* engine,
                        const std::function<int(agora::rtc::IRtcEngineParameter&)>& apply) {
  if (!engine) return -agora::rtc::ERR_NOT_INITIALIZED;
  void* inter = nullptr;
  // Both the result and the pointer are checked before use; the negated codes let callers test
  // simply for a value below zero.
  if (engine->queryInterface(agora::rtc::AGORA_IID_RTC_ENGINE_PARAMETER, &inter) != 0 || !inter) {
    return -agora::rtc::ERR_NOT_SUPPORTED;
  }
  auto* parameters = static_cast<agora::rtc::IRtcEngineParameter*>(inter);
  const int result = apply(*parameters);
  // The interface ends here, so `apply` must not keep the reference it was given.
  parameters->release();
  return result;
}
