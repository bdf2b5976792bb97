// Keys of the JSON texts libnim's client calls hand to their callbacks, shared by the SDK and
// the program's wrapper.
#pragma once

namespace nim_client_keys {

// Login and relogin results.
inline constexpr char kErrCode[] = "err_code";
inline constexpr char kRelogin[] = "relogin";
inline constexpr char kLoginStep[] = "login_step";
inline constexpr char kOtherClients[] = "other_clients";
inline constexpr char kRetrying[] = "retrying";
// One other client of the account.
inline constexpr char kAppAccount[] = "app_account";
inline constexpr char kClientType[] = "client_type";
inline constexpr char kClientOs[] = "client_os";
inline constexpr char kDeviceId[] = "device_id";
inline constexpr char kMacAddress[] = "mac_address";
inline constexpr char kLoginTime[] = "login_time";
// Kick-out notice.
inline constexpr char kKickReason[] = "reason";
// Multi-device notice.
inline constexpr char kNotifyType[] = "notify_type";
// Kick-other-client notice.
inline constexpr char kDeviceIds[] = "device_ids";

// Login steps.
inline constexpr int kStepConnecting = 1;
inline constexpr int kStepLinked = 2;
inline constexpr int kStepLoggedIn = 3;

}  // namespace nim_client_keys
