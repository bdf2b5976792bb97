// Loads the IM SDK's shared libraries from the program folder and finds their entry points
// by name. A missing entry point is reported once per lookup and comes back null; the
// wrappers then do nothing (or report failure) instead of crashing.
#pragma once

#include <string>

namespace nim {

enum class SdkLibrary { kNim, kNimRuzerazo, kNimToolsHttp, kNimAudio };

class SdkLoader {
 public:
  // The library's file in the program folder, e.g. ".../libnim_tools_http.so".
  static std::string LibraryPath(SdkLibrary library);

  // True when the library is loaded in the process (by a lookup here or by another SDK
  // library).
  static bool IsLoaded(SdkLibrary library);

  // The entry point, or null after printing "function [ <name> ] not found \n".
  static void* GetFunction(SdkLibrary library, const char* name);

  template <typename F>
  static F GetFunction(SdkLibrary library, const char* name) {
    return reinterpret_cast<F>(GetFunction(library, name));
  }
};

}  // namespace nim
