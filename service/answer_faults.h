// Paths whose next answers the operator turns into failures (to show how a client copes with a
// failed request): HTTP 500 with the internal-error code in the path's envelope, the endpoint
// not run. Safe to use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "service/http_types.h"

namespace talvo::service {

class AnswerFaults {
 public:
  // The next `count` requests of `path` (without a query) fail; 0 ends it.
  void Set(const std::string& path, int count);
  // True when this request of `path` is to fail; it counts as one of them.
  bool TakeNext(const std::string& path);

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
};

// The failed answer to a request of `path`.
HttpResponse FailedAnswer(const std::string& path);

}  // namespace talvo::service
