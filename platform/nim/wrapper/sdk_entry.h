// What the wrapper's files for the IM library share: its entry points by name, and the plain
// reading of a text member in the JSON it returns. One definition for the whole wrapper, whose
// files compile in batches and so may not each keep their own copy.
#pragma once

#include <json/json.h>

#include <string>

#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

// The IM library's function NAME; nullptr when the library lacks it.
template <typename F>
F Entry(const char* name) {
  return SdkLoader::GetFunction<F>(SdkLibrary::kNim, name);
}

// The member's text; "" when it is missing or not a text.
inline std::string TextOf(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : "";
}

}  // namespace nim
