// libnim: client start and stop, login, relogin, logout and the client notices, and the buffer
// release shared by every call that hands back text the SDK allocated.
//
// Results and notices arrive as JSON text (keys in nim_client_keys.h) on the SDK's own thread,
// never inside the call that asked for them. After nim_client_cleanup no callback runs.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// app_data_dir: the folder name (UTF-8) under the local application-data folder where the
// SDK keeps per-account data; "\" and "/" are both accepted as separators.
// app_install_dir: where the SDK's libraries lie; empty means the program folder.
// json_extension: {"app_key": text, "global_config": {...}}.
typedef bool (*nim_client_init_func)(const char* app_data_dir, const char* app_install_dir,
                                     const char* json_extension);
typedef void (*nim_client_cleanup_func)(const char* json_extension);

// The text is valid during the call only.
typedef void (*nim_json_transport_cb_func)(const char* json_params, const void* user_data);

// Logs in over the IM link. cb runs once per login step with a login result
// ({"err_code", "relogin": false, "login_step", "other_clients", "retrying"}): step 1 (200:
// connecting), step 2 (200: linked), step 3 (the login's answer). The first result whose code
// is not 200, or the one of step 3, is the last. A login replaces any earlier login or link.
typedef void (*nim_client_login_func)(const char* app_key, const char* account,
                                      const char* password, const char* json_extension,
                                      nim_json_transport_cb_func cb, const void* user_data);
// Starts a new series of relogin attempts with the last account that logged in; the results
// arrive through the relogin notice.
typedef void (*nim_client_relogin_func)(const char* json_extension);
// Logs out (logout_type 1 restart, 2 kick-out, 3 exit). cb runs exactly once with
// {"err_code"}: on the service's answer, at once when there is no logged-in link, else after the
// logout time-out.
typedef void (*nim_client_logout_func)(int logout_type, const char* json_extension,
                                       nim_json_transport_cb_func cb, const void* user_data);
// The notices; registering again replaces the earlier callback, a null cb removes it.
// Relogin results (as login results, "relogin": true; "retrying" false on the last failure).
typedef void (*nim_client_reg_auto_relogin_cb_func)(const char* json_extension,
                                                    nim_json_transport_cb_func cb,
                                                    const void* user_data);
// The logged-in link was lost (not by kick-out or logout); json_params is "{}".
typedef void (*nim_client_reg_disconnect_cb_func)(const char* json_extension,
                                                  nim_json_transport_cb_func cb,
                                                  const void* user_data);
// Another client of the account came online (2) or went offline (3):
// {"notify_type", "other_clients"}.
typedef void (*nim_client_reg_multispot_login_notify_cb_func)(const char* json_extension,
                                                              nim_json_transport_cb_func cb,
                                                              const void* user_data);
// This client's login pushed other clients of its type out: {"err_code", "device_ids"}.
typedef void (*nim_client_reg_kickout_other_client_cb_func)(const char* json_extension,
                                                            nim_json_transport_cb_func cb,
                                                            const void* user_data);
// This client was pushed out ({"client_type" of the client that did it, "reason"}); the link is
// closed and no relogin follows.
typedef void (*nim_client_reg_kickout_cb_func)(const char* json_extension,
                                               nim_json_transport_cb_func cb,
                                               const void* user_data);

// Releases text returned by an SDK call (such as the tool calls).
typedef void (*nim_global_free_buf_func)(void* data);

#ifdef __cplusplus
}
#endif
