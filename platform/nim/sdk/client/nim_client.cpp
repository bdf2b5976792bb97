// The C entry points of libnim's client: start and stop, login, relogin, logout and the
// registration of the client notices.
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/client/client_settings.h"
#include "platform/nim/sdk/nos/pending_downloads.h"

// Settings are built from scratch on each call, so a second init forgets the key, folder and
// global config of the first. The core is started whatever the extension holds: a false return
// tells the caller that no usable application key was given, not that nothing is running.
NIM_SDK_EXPORT bool nim_client_init(const char* app_data_dir, const char* /*app_install_dir*/,
                                    const char* json_extension) {
  const Json::Value extension =
      nim_common::ParseJsonObject(json_extension ? json_extension : "");
  nim_sdk::ClientSettings settings;
  settings.initialised = true;
  settings.app_data_dir = nim_sdk::NormaliseAppDataDir(app_data_dir ? app_data_dir : "");
  // The extension is const, so looking up a missing key yields a null value and adds nothing. A
  // key of another type is not converted: 42 gives "" and with it a false return.
  const Json::Value& app_key = extension[nim_sdk::kAppKeyKey];
  settings.app_key = app_key.isString() ? app_key.asString() : "";
  const Json::Value& global_config = extension[nim_sdk::kGlobalConfigKey];
  // Text, numbers or a missing key leave the field empty; readers then find either a JSON object
  // or nothing.
  if (global_config.isObject()) {
    settings.global_config_json = nim_common::CompactJson(global_config);
  }
  // Stored before the start, so that whatever the start sets going can already read this call's
  // settings.
  nim_sdk::SetClientSettings(settings);
  nim_sdk::ClientCore::Instance().Start();
  // Without an application key the client cannot reach the IM service.
  return !settings.app_key.empty();
}

NIM_SDK_EXPORT void nim_client_cleanup(const char* /*json_extension*/) {
  // Downloads still under way complete here, once, with a connection failure: their callers
  // free what they hold in the completion, which the transport may not reach before exit.
  nim_sdk::ClientCore::Instance().Stop(nim_sdk::nos::FailPendingDownloads);
  // Read back and stored again so that only the flag changes: the key, folder and global config
  // stay readable until the next init replaces them. As this comes after the stop, the completions
  // it runs still find the flag set.
  nim_sdk::ClientSettings settings = nim_sdk::GetClientSettings();
  settings.initialised = false;
  nim_sdk::SetClientSettings(settings);
}

// Null texts go on as empty ones, so the core gets no null pointer for them; judging an empty key
// or account is left to it. The callback and its user_data are passed through as they came.
NIM_SDK_EXPORT void nim_client_login(const char* app_key, const char* account,
                                     const char* password, const char* /*json_extension*/,
                                     nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Login(app_key ? app_key : "", account ? account : "",
                                        password ? password : "", cb, user_data);
}

NIM_SDK_EXPORT void nim_client_relogin(const char* /*json_extension*/) {
  nim_sdk::ClientCore::Instance().Relogin();
}

NIM_SDK_EXPORT void nim_client_logout(int logout_type, const char* /*json_extension*/,
                                      nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Logout(logout_type, cb, user_data);
}

// The registrations from here on differ only in the ClientNotice they name. They share one
// signature, so neither the compiler nor the assertions below would notice two of them swapped.
NIM_SDK_EXPORT void nim_client_reg_auto_relogin_cb(const char* /*json_extension*/,
                                   nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(nim_sdk::ClientNotice::kRelogin, cb, user_data);
}

NIM_SDK_EXPORT void nim_client_reg_disconnect_cb(const char* /*json_extension*/,
                                   nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(nim_sdk::ClientNotice::kDisconnect, cb, user_data);
}

NIM_SDK_EXPORT void nim_client_reg_multispot_login_notify_cb(const char* /*json_extension*/,
                                   nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(nim_sdk::ClientNotice::kMultispot, cb, user_data);
}

// Close in name to nim_client_reg_kickout_cb but another notice: this one is kKickOther, that one
// kKickout.
NIM_SDK_EXPORT void nim_client_reg_kickout_other_client_cb(const char* /*json_extension*/,
                                   nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(nim_sdk::ClientNotice::kKickOther, cb, user_data);
}

NIM_SDK_EXPORT void nim_client_reg_kickout_cb(const char* /*json_extension*/,
                                   nim_json_transport_cb_func cb, const void* user_data) {
  nim_sdk::ClientCore::Instance().Register(nim_sdk::ClientNotice::kKickout, cb, user_data);
}

// Pairs with malloc and its relatives: a buffer handed out for release here must not come from
// new. Null is accepted and does nothing.
NIM_SDK_EXPORT void nim_global_free_buf(void* data) { std::free(data); }

// Each entry point must have exactly the function pointer type that the C headers give for it. A
// changed parameter or return type then stops the build, where a caller going through the pointer
// type would pass its arguments wrongly at run time.
static_assert(std::is_same_v<decltype(&nim_client_init), nim_client_init_func>);
static_assert(std::is_same_v<decltype(&nim_client_cleanup), nim_client_cleanup_func>);
static_assert(std::is_same_v<decltype(&nim_global_free_buf), nim_global_free_buf_func>);
static_assert(std::is_same_v<decltype(&nim_client_login), nim_client_login_func>);
static_assert(std::is_same_v<decltype(&nim_client_relogin), nim_client_relogin_func>);
static_assert(std::is_same_v<decltype(&nim_client_logout), nim_client_logout_func>);
static_assert(std::is_same_v<decltype(&nim_client_reg_auto_relogin_cb),
                             nim_client_reg_auto_relogin_cb_func>);
static_assert(std::is_same_v<decltype(&nim_client_reg_disconnect_cb),
                             nim_client_reg_disconnect_cb_func>);
static_assert(std::is_same_v<decltype(&nim_client_reg_multispot_login_notify_cb),
                             nim_client_reg_multispot_login_notify_cb_func>);
static_assert(std::is_same_v<decltype(&nim_client_reg_kickout_other_client_cb),
                             nim_client_reg_kickout_other_client_cb_func>);
static_assert(std::is_same_v<decltype(&nim_client_reg_kickout_cb),
                             nim_client_reg_kickout_cb_func>);
