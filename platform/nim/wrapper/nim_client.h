// The program's view of libnim's client start and stop.
#pragma once

#include <string>

namespace nim {

// The client configuration the SDK takes under "global_config".
struct SdkConfig {
  std::string database_encrypt_key_;   // "db_encrypt_key"
  bool preload_attach_ = true;         // "preload_attach"
  int preload_image_quality_ = -1;     // "preload_image_quality"
  std::string preload_image_resize_;   // "preload_image_resize"
  int sdk_log_level_ = 5;              // "sdk_log_level"
  bool sync_session_ack_ = true;       // "sync_session_ack"
  int login_max_retry_times_ = 0;      // "login_retry_max_times"
  bool use_https_ = false;             // "https_enabled"
  bool team_notification_unread_count_ = false;    // "team_notification_unread_count"
  bool animated_image_thumbnail_enabled_ = false;  // "animated_image_thumbnail_enabled"
  bool client_antispam_ = false;       // "client_antispam"
  bool team_msg_ack_ = false;          // "team_msg_ack"
  bool upload_statistics_data_ = true; // "is_upload_statistics_data"
};

class Client {
 public:
  // app_data_dir: the folder name under the local application-data folder ("ZiDedaVevu\");
  // app_install_dir: where the SDK lies, empty for the program folder.
  static bool Init(const std::string& app_key, const std::string& app_data_dir,
                   const std::string& app_install_dir, const SdkConfig& config);
  static void Cleanup(const std::string& json_extension = "");

  // The JSON text Init hands to "nim_client_init".
  static std::string BuildInitExtension(const std::string& app_key, const SdkConfig& config);
};

}  // namespace nim
