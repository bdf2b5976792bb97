// Calling one API endpoint and waiting for its parsed reply, for benchmarks.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include <json/value.h>

#include "api/reply_callback.h"
#include "api/reply_parser.h"

namespace talvo_bench {

// Runs one endpoint and parses its reply; false when it was not accepted.
inline bool CallAndParse(const std::function<void(const ReplyCallback&)>& endpoint, Json::Value& result) {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  std::string reply;
  endpoint([&](bool success, int, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    ok = success;
    reply = text;
    finished = true;
    done.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  done.wait(lock, [&] { return finished; });
  std::string code, msg;
  return ParseReply(ok, reply, result, false, code, msg);
}

}  // namespace talvo_bench
