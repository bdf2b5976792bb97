/*
 * Resolves the engine factory at most once per process and shares the outcome. CreateEngine goes
 * through LoadFactory, which keeps the first attempt's result, good or bad, in one static state
 * behind a mutex, so later callers get the same factory or the same error text.
 */
#include "platform/agora/agora_rtc_loader.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/os/folders.h"

namespace agora_loader {

namespace {

struct LoaderState {
  std::mutex mutex;
  bool tried = false;
  AgoraRtcEngineFactory factory = nullptr;
  std::string error;
};

LoaderState& State() {
  static LoaderState state;
  return state;
}

}  // namespace

AgoraRtcEngineFactory LoadFactory(std::string* error) {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.tried) {
    // Set before the attempt, so a failure is final too: a library put in place later is not seen
    // until the process restarts.
    state.tried = true;
    // Kept loaded for the life of the process: released engines finish on its threads.
    const std::string path = nos::GetProgramDir() + kAgoraLibraryName;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      state.error = "library [ " + path + " ] not loaded: " + (why ? why : "");
    } else if (void* function = dlsym(handle, kAgoraFactoryName)) {
      state.factory = reinterpret_cast<AgoraRtcEngineFactory>(function);
    } else {
      state.error = std::string("function [ ") + kAgoraFactoryName + " ] not found";
    }
  }
  if (!state.factory && error) *error = state.error;
  return state.factory;
}

agora::rtc::IRtcEngine* CreateEngine(std::string* error) {
  AgoraRtcEngineFactory factory = LoadFactory(error);
  return factory ? factory() : nullptr;
}

}  // namespace agora_loader
