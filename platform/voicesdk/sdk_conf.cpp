#include "platform/voicesdk/sdk_conf.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace voicesdk {

std::string SdkSetting(const std::string& program_dir, const char* env, const char* conf_key) {
  if (const char* value = std::getenv(env); value && *value) return value;
  std::ifstream file(program_dir + kSdkConfFile, std::ios::binary);
  if (!file) return "";
  std::ostringstream text;
  text << file.rdbuf();
  const std::string json = text.str();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors) || !root.isObject() ||
      !root[conf_key].isString()) {
    return "";
  }
  return root[conf_key].asString();
}

}  // namespace voicesdk
