// The program's view of libnim_tools_http, the SDK's HTTP transport. The calls mirror the
// C entry points: create a request, add headers, choose POST and a time-out, then post it;
// the completion runs once on the transport's thread and receives user_data back.
#pragma once

#include <cstddef>
#include <string>

#include "platform/nim/c_api/nim_http_def.h"

namespace nim_http {

using HttpRequestHandle = ::HttpRequestHandle;
using CompletedCallback = nim_http_request_completed_cb;

// The transport (libnim_tools_http with libcurl and its TLS stack, several megabytes) is
// loaded with the first request, not at start-up: Init starts it only when it is loaded
// already, and Uninit stops it only then. A request after Uninit starts it again.
void Init();
void Uninit();

// A new request, to be configured and then handed over with PostRequest, which it must be:
// the transport then owns it and calls the completion once, on its own thread.
// Null when no transport can take the request (its library or an entry point is missing):
// the completion is then called once with a connection failure, on a thread of the wrapper's,
// never inside this call. The other calls accept a null handle and do nothing; PostRequest
// then returns 0.
HttpRequestHandle CreateRequest(const std::string& url, const char* body, size_t body_size,
                                CompletedCallback callback, const void* user_data);
void AddRequestHeader(HttpRequestHandle request, const std::string& name,
                      const std::string& value);
void SetRequestMethodAsPost(HttpRequestHandle request);
void SetTimeout(HttpRequestHandle request, int timeout_ms);
int PostRequest(HttpRequestHandle request);

}  // namespace nim_http
