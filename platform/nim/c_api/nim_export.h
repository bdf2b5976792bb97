// Symbol export of the IM SDK's shared libraries. Every entry point is plain C so the
// program can find it by name at run time.
#pragma once

#ifdef __cplusplus
#define NIM_SDK_EXTERN_C extern "C"
#else
#define NIM_SDK_EXTERN_C
#endif

#define NIM_SDK_EXPORT NIM_SDK_EXTERN_C __attribute__((visibility("default")))

// C++ interfaces one SDK library offers another (libnim uses the transport of
// libnim_tools_http); the program never links them.
#define NIM_SDK_SHARED __attribute__((visibility("default")))
