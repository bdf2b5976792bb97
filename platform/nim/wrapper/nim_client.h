// The program's view of libnim's client: start and stop, the IM login, relogin and logout, and
// the client notices. Every result is parsed on the SDK's thread and its handler is posted to
// the UI thread (kThreadUI); no handler runs once Cleanup has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

namespace nim {

// 200 ok; 302 wrong account or IM password; 408 no answer in time; 415 link failed; 417 and 503
// as the service answers; 10010 no route to the service.
using NIMResCode = int;

// Another online client of the account.
struct OtherClientPres {
  std::string app_account_;
  int client_type_ = 0;
  std::string client_os_;
  std::string device_id_;
  std::string mac_address_;
  int64_t login_time_ = 0;
};

// One result of a login or relogin: login_step_ 1 connecting, 2 linked, 3 the login's answer.
struct LoginRes {
  NIMResCode res_code_ = 0;
  bool relogin_ = false;
  int login_step_ = 0;
  std::list<OtherClientPres> other_clients_;
  bool retrying_ = true;  // the SDK keeps trying to reconnect
};

struct KickoutRes {
  int client_type_ = 0;  // of the client that pushed this one out
  int kick_reason_ = 0;
};

struct MultiSpotLoginRes {
  int notify_type_ = 0;  // 2 another client came online, else it went offline
  std::list<OtherClientPres> other_clients_;
};

struct KickOtherRes {
  NIMResCode res_code_ = 0;
  std::list<std::string> device_ids_;
};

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
  using LoginCallback = std::function<void(const LoginRes&)>;
  using LogoutCallback = std::function<void(NIMResCode)>;
  using KickoutCallback = std::function<void(const KickoutRes&)>;
  using DisConnectCallback = std::function<void()>;
  using MultiSpotLoginCallback = std::function<void(const MultiSpotLoginRes&)>;
  using KickOtherCallback = std::function<void(const KickOtherRes&)>;

  // app_data_dir: the folder name under the local application-data folder ("ZiDedaVevu\");
  // app_install_dir: where the SDK lies, empty for the program folder.
  static bool Init(const std::string& app_key, const std::string& app_data_dir,
                   const std::string& app_install_dir, const SdkConfig& config);
  static void Cleanup(const std::string& json_extension = "");

  // The JSON text Init hands to "nim_client_init".
  static std::string BuildInitExtension(const std::string& app_key, const SdkConfig& config);

  // cb gets a result per login step until the last (a code other than 200, or step 3).
  // False when the SDK cannot be reached (cb is never called then).
  static bool Login(const std::string& app_key, const std::string& account,
                    const std::string& password, const LoginCallback& cb,
                    const std::string& json_extension = "");
  // A new series of relogins; the results come through the relogin notice.
  static void Relogin(const std::string& json_extension = "");
  // logout_type: 1 restart to login (or undo a cancelled login), 2 kick-out, 3 exit. cb runs
  // exactly once.
  static void Logout(int logout_type, const LogoutCallback& cb,
                     const std::string& json_extension = "");

  // The notices; registering again replaces the earlier handler.
  static void RegReloginCb(const LoginCallback& cb, const std::string& json_extension = "");
  static void RegDisconnectCb(const DisConnectCallback& cb, const std::string& json_extension = "");
  static void RegMultispotLoginCb(const MultiSpotLoginCallback& cb,
                                  const std::string& json_extension = "");
  static void RegKickOtherClientCb(const KickOtherCallback& cb,
                                   const std::string& json_extension = "");
  static void RegKickoutCb(const KickoutCallback& cb, const std::string& json_extension = "");

  // The records of the SDK's JSON texts; a field that is missing or of another type keeps its
  // default.
  static LoginRes ParseLoginRes(const std::string& json);
  static NIMResCode ParseLogoutRes(const std::string& json);
  static KickoutRes ParseKickoutRes(const std::string& json);
  static MultiSpotLoginRes ParseMultiSpotLoginRes(const std::string& json);
  static KickOtherRes ParseKickOtherRes(const std::string& json);
};

}  // namespace nim
