// What nim_client_init was given, kept for the calls that need it later.
#pragma once

#include <string>

namespace nim_sdk {

inline constexpr char kAppKeyKey[] = "app_key";
inline constexpr char kGlobalConfigKey[] = "global_config";
// The app data folder name before nim_client_init names one.
inline constexpr char kDefaultAppDataDir[] = "NIM/";

struct ClientSettings {
  bool initialised = false;
  std::string app_key;
  std::string app_data_dir = kDefaultAppDataDir;  // relative, "/"-separated, ends in "/"
  std::string global_config_json;                 // compact JSON object, or empty
};

ClientSettings GetClientSettings();
void SetClientSettings(const ClientSettings& settings);

// "ZiDedaVevu\" → "ZiDedaVevu/"; "" → the default.
std::string NormaliseAppDataDir(const std::string& dir);

}  // namespace nim_sdk
