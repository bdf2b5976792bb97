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

void Init();
void Uninit();

// Null when the transport cannot be reached; the other calls accept a null handle and do
// nothing, and PostRequest then returns 0 without calling the completion.
HttpRequestHandle CreateRequest(const std::string& url, const char* body, size_t body_size,
                                CompletedCallback callback, const void* user_data);
void AddRequestHeader(HttpRequestHandle request, const std::string& name,
                      const std::string& value);
void SetRequestMethodAsPost(HttpRequestHandle request);
void SetTimeout(HttpRequestHandle request, int timeout_ms);
int PostRequest(HttpRequestHandle request);

}  // namespace nim_http
