#include "platform/nim/wrapper/nim_client.h"

#include <json/json.h>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

std::string Client::BuildInitExtension(const std::string& app_key, const SdkConfig& config) {
  Json::Value global;
  global["db_encrypt_key"] = config.database_encrypt_key_;
  global["preload_attach"] = config.preload_attach_;
  global["preload_image_quality"] = config.preload_image_quality_;
  global["preload_image_resize"] = config.preload_image_resize_;
  global["sdk_log_level"] = config.sdk_log_level_;
  global["sync_session_ack"] = config.sync_session_ack_;
  global["login_retry_max_times"] = config.login_max_retry_times_;
  global["https_enabled"] = config.use_https_;
  global["team_notification_unread_count"] = config.team_notification_unread_count_;
  global["animated_image_thumbnail_enabled"] = config.animated_image_thumbnail_enabled_;
  global["client_antispam"] = config.client_antispam_;
  global["team_msg_ack"] = config.team_msg_ack_;
  global["is_upload_statistics_data"] = config.upload_statistics_data_;
  Json::Value root;
  root["app_key"] = app_key;
  root["global_config"] = global;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

bool Client::Init(const std::string& app_key, const std::string& app_data_dir,
                  const std::string& app_install_dir, const SdkConfig& config) {
  auto init = SdkLoader::GetFunction<nim_client_init_func>(SdkLibrary::kNim, "nim_client_init");
  if (!init) return false;
  const std::string extension = BuildInitExtension(app_key, config);
  return init(app_data_dir.c_str(), app_install_dir.c_str(), extension.c_str());
}

void Client::Cleanup(const std::string& json_extension) {
  auto cleanup =
      SdkLoader::GetFunction<nim_client_cleanup_func>(SdkLibrary::kNim, "nim_client_cleanup");
  if (cleanup) cleanup(json_extension.c_str());
}

}  // namespace nim
