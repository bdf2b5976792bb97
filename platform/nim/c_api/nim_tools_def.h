// libnim: tool calls. Every returned text is allocated by the SDK and released with
// "nim_global_free_buf".
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// 32 lower-case hexadecimal digits of the MD5 digest of the NUL-terminated input.
typedef char* (*nim_tool_get_md5_func)(const char* input);
// A new random UUID: 36 lower-case characters, 8-4-4-4-12 hexadecimal digits.
typedef char* (*nim_tool_get_uuid_func)();
// The local application-data folder ($XDG_DATA_HOME, else ~/.local/share), ending in "/".
typedef char* (*nim_tool_get_local_appdata_dir_func)();
// The per-account data folder: local folder + the client's app data folder + account + "/".
// The folder is created when missing; "" for an account that cannot name a folder
// (empty, ".", "..", or holding "/").
typedef char* (*nim_tool_get_user_appdata_dir_func)(const char* app_account);

#ifdef __cplusplus
}
#endif
