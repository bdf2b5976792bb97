#include "platform/nim/sdk/config/service_config.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/nim/common/program_dir.h"

namespace nim_sdk {

namespace {

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string StringMember(const Json::Value& root, const char* key) {
  const Json::Value& value = root[key];
  return value.isString() ? value.asString() : "";
}

}  // namespace

ServiceConfig ParseServiceConfig(const std::string& json_text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(json_text.data(), json_text.data() + json_text.size(), &root, &errors) ||
      !root.isObject()) {
    return {};
  }
  return {StringMember(root, kServiceConfAddressKey), StringMember(root, kServiceConfCaKey)};
}

ServiceConfig LoadServiceConfig() {
  ServiceConfig config{EnvText(kServiceAddrEnv), EnvText(kServiceCaEnv)};
  if (!config.address.empty() || !config.ca_file.empty()) return config;
  std::ifstream file(nim_common::ProgramDir() + kServiceConfFile, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseServiceConfig(text.str());
}

}  // namespace nim_sdk
