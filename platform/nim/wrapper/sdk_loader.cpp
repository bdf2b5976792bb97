/*
 * Resolves entry points on demand: a lookup tries the functions found earlier, then opens the
 * library if that was not yet attempted, then asks dlsym. Both maps sit in one process-wide state
 * that GetFunction reads and fills under its mutex. The loaded check bypasses that state and asks
 * the dynamic linker.
 */
#include "platform/nim/wrapper/sdk_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "platform/nim/common/program_dir.h"

namespace nim {

namespace {

constexpr char kFunctionNotFound[] = "function [ %s ] not found \n";
constexpr char kLibraryNotLoaded[] = "library [ %s ] not loaded: %s \n";

const char* LibraryFileName(SdkLibrary library) {
  switch (library) {
    case SdkLibrary::kNim: return "libnim.so";
    case SdkLibrary::kNimRuzerazo: return "libnim_ruzerazo.so";
    case SdkLibrary::kNimToolsHttp: return "libnim_tools_http.so";
    case SdkLibrary::kNimAudio: return "libnim_audio.so";
  }
  return "";
}

struct LoaderState {
  std::mutex mutex;
  std::map<SdkLibrary, void*> handles;  // null once loading has failed
  std::map<std::pair<SdkLibrary, std::string>, void*> functions;
};

LoaderState& State() {
  static LoaderState state;
  return state;
}

// Loaded once and kept for the life of the process: the SDK's threads run its code
// until exit.
void* LibraryHandle(LoaderState& state, SdkLibrary library) {
  // The caller must hold the state's mutex, since this reads and fills the handle map.
  auto found = state.handles.find(library);
  if (found != state.handles.end()) return found->second;
  const std::string path = SdkLoader::LibraryPath(library);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message once read, so it is called a single time and kept.
    const char* error = dlerror();
    std::fprintf(stdout, kLibraryNotLoaded, path.c_str(), error ? error : "");
    std::fflush(stdout);
  }
  // Stored even when null: a failed load is neither retried nor reported again.
  state.handles[library] = handle;
  return handle;
}

}  // namespace

std::string SdkLoader::LibraryPath(SdkLibrary library) {
  return nim_common::ProgramDir() + LibraryFileName(library);
}

bool SdkLoader::IsLoaded(SdkLibrary library) {
  // Asked of the system: one SDK library may load another without us.
  void* handle = dlopen(LibraryPath(library).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing but takes a reference on a library already present, which is given
  // back here.
  if (handle) dlclose(handle);
  return handle != nullptr;
}

void* SdkLoader::GetFunction(SdkLibrary library, const char* name) {
  LoaderState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto key = std::make_pair(library, std::string(name));
  auto found = state.functions.find(key);
  // Only found functions are stored, so a missing name is searched for anew on each call.
  if (found != state.functions.end() && found->second) return found->second;
  void* handle = LibraryHandle(state, library);
  void* function = handle ? dlsym(handle, name) : nullptr;
  if (!function) {
    std::fprintf(stdout, kFunctionNotFound, name);
    std::fflush(stdout);
    return nullptr;
  }
  state.functions[key] = function;
  return function;
}

}  // namespace nim
