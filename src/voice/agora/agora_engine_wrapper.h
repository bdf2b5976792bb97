// The process-wide Agora engine and its wrapper. The engine is made through the SDK's factory
// on first need (by a room's engine or the audio settings window); the wrapper binds it to the
// event handler and the application id, and releasing the wrapper ends the engine. Both
// pointers are guarded by one lock: a room may be opened off the UI thread.
#pragma once

#include <functional>

#include "platform/agora/agora_rtc_engine.h"

class AgoraEngineWrapper {
 public:
  // Makes the wrapper and the engine when missing, then (each call) initialises the engine
  // with the global event handler and the application id. Null when no engine can be made.
  static AgoraEngineWrapper* GetInstance();
  // The engine, made through the factory when missing; null when the SDK cannot be loaded.
  static agora::rtc::IRtcEngine* GetEngine();
  // Ends the engine without waiting, deletes the wrapper and empties both pointers.
  static void Release();

  // Made only by GetInstance.
  AgoraEngineWrapper() = default;
  AgoraEngineWrapper(const AgoraEngineWrapper&) = delete;
  AgoraEngineWrapper& operator=(const AgoraEngineWrapper&) = delete;
};

// Runs `apply` with the engine's parameter interface, obtained for this use and released after
// it. Returns what `apply` returns, or a negative code when the engine is null or has no
// parameter interface.
int WithAgoraParameters(agora::rtc::IRtcEngine* engine,
                        const std::function<int(agora::rtc::IRtcEngineParameter&)>& apply);
