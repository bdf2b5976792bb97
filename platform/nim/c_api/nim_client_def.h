// libnim: client start and stop, and the buffer release shared by every call that hands
// back text the SDK allocated.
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

// Releases text returned by an SDK call (such as the tool calls).
typedef void (*nim_global_free_buf_func)(void* data);

#ifdef __cplusplus
}
#endif
