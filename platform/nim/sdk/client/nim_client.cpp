// The C entry points of libnim for starting and stopping the client.
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/sdk/client/client_settings.h"

namespace {

Json::Value ParseObject(const char* text) {
  Json::Value root;
  if (!text || !*text) return root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const std::string source(text);
  if (!reader->parse(source.data(), source.data() + source.size(), &root, &errors) ||
      !root.isObject()) {
    return Json::Value();
  }
  return root;
}

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace

NIM_SDK_EXPORT bool nim_client_init(const char* app_data_dir, const char* /*app_install_dir*/,
                                    const char* json_extension) {
  const Json::Value extension = ParseObject(json_extension);
  nim_sdk::ClientSettings settings;
  settings.initialised = true;
  settings.app_data_dir = nim_sdk::NormaliseAppDataDir(app_data_dir ? app_data_dir : "");
  const Json::Value& app_key = extension[nim_sdk::kAppKeyKey];
  settings.app_key = app_key.isString() ? app_key.asString() : "";
  const Json::Value& global_config = extension[nim_sdk::kGlobalConfigKey];
  if (global_config.isObject()) settings.global_config_json = Compact(global_config);
  nim_sdk::SetClientSettings(settings);
  // Without an application key the client cannot reach the IM service.
  return !settings.app_key.empty();
}

NIM_SDK_EXPORT void nim_client_cleanup(const char* /*json_extension*/) {
  nim_sdk::ClientSettings settings = nim_sdk::GetClientSettings();
  settings.initialised = false;
  nim_sdk::SetClientSettings(settings);
}

NIM_SDK_EXPORT void nim_global_free_buf(void* data) { std::free(data); }

static_assert(std::is_same_v<decltype(&nim_client_init), nim_client_init_func>);
static_assert(std::is_same_v<decltype(&nim_client_cleanup), nim_client_cleanup_func>);
static_assert(std::is_same_v<decltype(&nim_global_free_buf), nim_global_free_buf_func>);
