// The SDKs' debug settings: each from its environment variable, else its key in
// "service.conf" (JSON) next to the program.
#pragma once

#include <string>

namespace voicesdk {

inline constexpr char kSdkConfFile[] = "service.conf";

// The setting's text, "" when neither gives one (or the file is not JSON).
std::string SdkSetting(const std::string& program_dir, const char* env, const char* conf_key);

}  // namespace voicesdk
