// What a request's sender gets back: the transport's success flag, the HTTP status and the
// reply text (UTF-8). It runs once, on the HTTP transport's thread; callers bind it weakly to
// their owner so a reply for an object that is gone is dropped.
#pragma once

#include <functional>
#include <string>

using ReplyCallback = std::function<void(bool ok, int response_code, const std::string& reply)>;
