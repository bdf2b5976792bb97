// libnim's chat-room entry token request and its system-message notice.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// error_code: 200 with the token as `result`; 403 blacklisted, 404 no such room (or closed),
// 415 no logged-in IM link; `result` is then empty. Runs on the SDK's link thread.
typedef void (*nim_plugin_ruzerazo_request_enter_cb_func)(int error_code, const char* result,
                                                          const char* json_extension,
                                                          const void* user_data);
typedef void (*nim_plugin_ruzerazo_request_enter_async_func)(
    int64_t room_id, const char* json_extension, nim_plugin_ruzerazo_request_enter_cb_func cb,
    const void* user_data);

// A system message as the service sends it (JSON: "content", "attach"); on the link thread.
typedef void (*nim_sysmsg_receive_cb_func)(const char* result, const void* user_data);
typedef void (*nim_sysmsg_reg_sysmsg_cb_func)(const char* json_extension,
                                              nim_sysmsg_receive_cb_func cb,
                                              const void* user_data);

#ifdef __cplusplus
}
#endif
