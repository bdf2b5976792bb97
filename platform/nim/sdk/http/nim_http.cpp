// The C entry points of libnim_tools_http.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/sdk/http/http_transport.h"

using nim_sdk::http::HttpRequest;
using nim_sdk::http::HttpResult;
using nim_sdk::http::HttpTransport;

namespace {
// The cast checks nothing: the handle must be a pointer from nim_http_create_request that has not
// been posted yet.
HttpRequest* AsRequest(HttpRequestHandle handle) { return static_cast<HttpRequest*>(handle); }
}  // namespace

NIM_SDK_EXPORT void nim_http_init() { HttpTransport::Instance().Start(); }

NIM_SDK_EXPORT void nim_http_uninit() { HttpTransport::Instance().Stop(); }

// The body is copied by its size, so it may hold zero bytes, and body_size is ignored when body is
// null. Only the pointer user_data is kept, so what it points to must last until the callback has
// run.
NIM_SDK_EXPORT HttpRequestHandle nim_http_create_request(const char* url, const char* body,
                                                         size_t body_size,
                                                         nim_http_request_completed_cb cb,
                                                         const void* user_data) {
  auto request = std::make_unique<HttpRequest>();
  request->url = url ? url : "";
  if (body) request->body.assign(body, body_size);
  if (cb) {
    // The text handed to cb belongs to the result, so cb must copy what it wants to keep. No
    // length goes with it: content with a zero byte inside looks shorter when read as a C string.
    request->on_complete = [cb, user_data](const HttpResult& result) {
      cb(user_data, result.ok, result.response_code, result.content.c_str());
    };
  }
  // The caller holds the handle until nim_http_post_request hands it back to us.
  return request.release();
}

NIM_SDK_EXPORT void nim_http_add_request_header(HttpRequestHandle handle, const char* key,
                                                const char* value) {
  if (!handle || !key) return;
  // Headers are appended, not replaced, so adding a key twice leaves two lines. A null value still
  // adds a line: key "X-A" gives "X-A: ".
  AsRequest(handle)->headers.push_back(std::string(key) + ": " + (value ? value : ""));
}

NIM_SDK_EXPORT void nim_http_set_request_method_as_post(HttpRequestHandle handle) {
  if (handle) AsRequest(handle)->post = true;
}

NIM_SDK_EXPORT void nim_http_set_timeout(HttpRequestHandle handle, int timeout_ms) {
  if (handle) AsRequest(handle)->timeout_ms = timeout_ms;
}

// Ownership moves to the transport here, so the handle must not be used again after this call,
// whatever it returns. A null handle gives 0.
NIM_SDK_EXPORT int nim_http_post_request(HttpRequestHandle handle) {
  if (!handle) return 0;
  return HttpTransport::Instance().Post(std::unique_ptr<HttpRequest>(AsRequest(handle)));
}

// Takes ownership like nim_http_post_request, but of a request the caller built itself. It must
// come from new, and both sides must agree on the layout of HttpRequest.
NIM_SDK_EXPORT int nim_sdk_http_post(HttpRequest* request) {
  return request ? HttpTransport::Instance().Post(std::unique_ptr<HttpRequest>(request)) : 0;
}

// The entry points keep the shapes the program (and libnim) look them up with.
static_assert(std::is_same_v<decltype(&nim_http_init), nim_http_init_func>);
static_assert(std::is_same_v<decltype(&nim_http_uninit), nim_http_uninit_func>);
static_assert(std::is_same_v<decltype(&nim_http_create_request), nim_http_create_request_func>);
static_assert(std::is_same_v<decltype(&nim_http_add_request_header),
                             nim_http_add_request_header_func>);
static_assert(std::is_same_v<decltype(&nim_http_set_request_method_as_post),
                             nim_http_set_request_method_as_post_func>);
static_assert(std::is_same_v<decltype(&nim_http_set_timeout), nim_http_set_timeout_func>);
static_assert(std::is_same_v<decltype(&nim_http_post_request), nim_http_post_request_func>);
static_assert(std::is_same_v<decltype(&nim_sdk_http_post), nim_sdk::http::TransportPostFunc>);
