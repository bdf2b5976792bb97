// What every endpoint function does after filling its request.
#pragma once

#include <string>

#include "api/api_request.h"
#include "api/reply_callback.h"

namespace api_detail {

// A request of `path` whose first parameter is "token" = the own session token.
ApiRequest RequestWithOwnToken(const char* path);

// POSTs the request's JSON to `host` with the log tag.
void PostJson(const std::string& host, const ApiRequest& request, const ReplyCallback& callback,
              const char* tag);

}  // namespace api_detail
