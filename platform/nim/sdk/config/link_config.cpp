/*
 * Fills a LinkConfig by walking kLinkSettings and writing each accepted value through the entry's
 * member pointer, so a new setting needs only its field and its table row.
 */
#include "platform/nim/sdk/config/link_config.h"

#include <json/json.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/nim/common/json_text.h"
#include "platform/nim/common/program_dir.h"
#include "platform/nim/sdk/config/service_config.h"

namespace nim_sdk {

namespace {

std::optional<int> PositiveInt(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Refuses trailing text and values an int cannot hold: "250" passes, "250ms" stops at the "m"
  // and is dropped.
  if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> PositiveInt(const Json::Value& value) {
  if (!value.isInt64() || value.asInt64() <= 0 || value.asInt64() > INT_MAX) return std::nullopt;
  return static_cast<int>(value.asInt64());
}

}  // namespace

LinkConfig LoadLinkConfig() { return LoadLinkConfig(nim_common::ProgramDir()); }

LinkConfig LoadLinkConfig(const std::string& program_dir) {
  const Json::Value conf = nim_common::ParseJsonObject(ReadServiceConfText(program_dir));
  LinkConfig config;
  for (const LinkSetting& setting : kLinkSettings) {
    std::optional<int> value = PositiveInt(std::getenv(setting.env));
    // An unusable variable counts as unset: "0" in the environment with 200 in the file gives 200.
    if (!value) value = PositiveInt(conf[setting.conf_key]);
    if (value) config.*setting.field = *value;
  }
  return config;
}

}  // namespace nim_sdk
