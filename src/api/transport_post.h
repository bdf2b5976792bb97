// Hands one request to the IM SDK's HTTP transport with a reply callback. The callback runs
// once, never inside this call: on the transport's thread, or, when no transport can take the
// request, with ok false on the thread where the SDK wrapper completes refused requests. A
// request the transport drops as the process exits is never answered: its callback is freed
// then, uncalled.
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
