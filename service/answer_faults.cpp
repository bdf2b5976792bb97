/*
 * Keeps a countdown per path of the requests still to fail and builds the HTTP 500 answer for
 * them; an entry exists only while its count is above zero.
 */
#include "service/answer_faults.h"

#include "service/envelope.h"
#include "service/protocol.h"
#include "service/router.h"

namespace talvo::service {

namespace {

constexpr int kHttpInternalError = 500;

}  // namespace

void AnswerFaults::Set(const std::string& path, int count) {
  std::lock_guard lock(mutex_);
  if (count <= 0) {
    counts_.erase(path);
  } else {
    counts_[path] = count;
  }
}

bool AnswerFaults::TakeNext(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(path);
  if (it == counts_.end()) return false;
  // Erasing at zero keeps stored counts positive: after Set(path, 2) two calls return true and the
  // third false.
  if (--it->second == 0) counts_.erase(it);
  return true;
}

HttpResponse FailedAnswer(const std::string& path) {
  HttpResponse response;
  response.status = kHttpInternalError;
  response.body = WriteEnvelope(EnvelopeForPath(path),
                                Reply::Fail(protocol::kCodeInternal, protocol::kMsgInternal));
  return response;
}

}  // namespace talvo::service
