/*
 * Builds a ServiceConfig from the environment or else from the conf text, and applies its cap to
 * time-outs. Address and certificate come as a pair from one source, while the cap's variable is
 * looked at afterwards, on its own.
 */
#include "platform/nim/sdk/config/service_config.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/base/json_reader.h"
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

// A positive whole number of milliseconds, else 0 (no cap).
long PositiveMs(const Json::Value& value) {
  return value.isInt64() && value.asInt64() > 0 && value.asInt64() <= LONG_MAX
             ? static_cast<long>(value.asInt64())
             : 0;
}

long PositiveMs(const std::string& text) {
  char* end = nullptr;
  // strtol reports an overflow through errno but does not clear it on success, so an old error
  // would reject a good value.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && errno == 0 && *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

ServiceConfig ParseServiceConfig(const std::string& json_text) {
  const std::optional<Json::Value> root = nbase::ReadJson(json_text);
  if (!root || !root->isObject()) return {};
  // A member of the wrong type empties only its own field; the others are still taken.
  return {StringMember(*root, kServiceConfAddressKey), StringMember(*root, kServiceConfCaKey),
          PositiveMs((*root)[kServiceConfDebugTimeoutCapKey])};
}

ServiceConfig LoadServiceConfig() { return LoadServiceConfig(nim_common::ProgramDir()); }

ServiceConfig LoadServiceConfig(const std::string& program_dir) {
  ServiceConfig config{EnvText(kServiceAddrEnv), EnvText(kServiceCaEnv)};
  // One variable is enough to skip the file: with only the address set, the certificate stays
  // empty and the file's cap is not read either.
  if (config.address.empty() && config.ca_file.empty()) {
    config = ParseServiceConfig(ReadServiceConfText(program_dir));
  }
  const std::string timeout = EnvText(kDebugTimeoutCapEnv);
  // A variable that is set replaces the file's cap even when unusable: "abc" over a cap of 500
  // gives 0, no cap.
  if (!timeout.empty()) config.debug_timeout_cap_ms = PositiveMs(timeout);
  return config;
}

std::string ReadServiceConfText(const std::string& program_dir) {
  std::ifstream file(program_dir + kServiceConfFile, std::ios::binary);
  if (!file) return "";
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The cap only ever shortens. With a default of 30000 and a cap of 200, a request of 0 gets 200
// and one of 50 keeps 50.
long EffectiveTimeoutMs(long requested_ms, long default_ms, const ServiceConfig& config) {
  const long own = requested_ms > 0 ? requested_ms : default_ms;
  return config.debug_timeout_cap_ms > 0 ? std::min(own, config.debug_timeout_cap_ms) : own;
}

}  // namespace nim_sdk
