// Stands in for libnim_tools_http beside the refusal test's program: it makes requests but
// has no nim_http_post_request, so nothing can take them. It counts the requests it made,
// each of which would be lost.
#include <atomic>
#include <cstddef>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_http_def.h"

namespace {
std::atomic<int> created{0};
int requests[1024];  // handles need only be distinct addresses
}  // namespace

NIM_SDK_EXPORT void nim_http_init() {}
NIM_SDK_EXPORT void nim_http_uninit() {}

NIM_SDK_EXPORT HttpRequestHandle nim_http_create_request(const char*, const char*, size_t,
                                                         nim_http_request_completed_cb,
                                                         const void*) {
  return &requests[created++ % 1024];
}

NIM_SDK_EXPORT void nim_http_add_request_header(HttpRequestHandle, const char*, const char*) {}
NIM_SDK_EXPORT void nim_http_set_request_method_as_post(HttpRequestHandle) {}
NIM_SDK_EXPORT void nim_http_set_timeout(HttpRequestHandle, int) {}

NIM_SDK_EXPORT int refusing_transport_created_requests() { return created; }
