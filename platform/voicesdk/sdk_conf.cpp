/*
 * Looks up one setting by trying the environment first and then the JSON file beside the program,
 * which is read afresh on each call that gets that far.
 */
#include "platform/voicesdk/sdk_conf.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/json_reader.h"

namespace voicesdk {

std::string SdkSetting(const std::string& program_dir, const char* env, const char* conf_key) {
  // A variable that is set but empty counts as not set.
  if (const char* value = std::getenv(env); value && *value) return value;
  std::ifstream file(program_dir + kSdkConfFile, std::ios::binary);
  if (!file) return "";
  std::ostringstream text;
  text << file.rdbuf();
  const std::optional<Json::Value> root = nbase::ReadJson(text.str());
  // The object check comes first because JsonCpp's lookup by key needs an object or null; a
  // missing key reads as null, so it also ends as "".
  if (!root || !root->isObject() || !(*root)[conf_key].isString()) return "";
  return (*root)[conf_key].asString();
}

}  // namespace voicesdk
