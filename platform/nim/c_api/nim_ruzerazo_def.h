// libnim_ruzerazo: the chat-room SDK's start and stop.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef bool (*nim_ruzerazo_init_func)(const char* json_extension);
typedef void (*nim_ruzerazo_cleanup_func)(const char* json_extension);

#ifdef __cplusplus
}
#endif
