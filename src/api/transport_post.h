// Hands one request to the IM SDK's HTTP transport with a reply callback. The callback runs
// once on the transport's thread; when the transport cannot take the request at all, it runs
// at once on the calling thread with ok false, so no caller waits for ever.
#pragma once

#include <functional>
#include <string>

#include "api/reply_callback.h"
#include "platform/nim/wrapper/nim_http.h"

// `configure` adds headers, method and time-out to the new request before it is started.
// `body` null means no body.
void PostToTransport(const std::string& url, const std::string* body,
                     const ReplyCallback& callback,
                     const std::function<void(nim_http::HttpRequestHandle)>& configure);
