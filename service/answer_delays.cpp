/*
 * Keeps a delay per exact path, shared between threads under one mutex.
 */
#include "service/answer_delays.h"

namespace talvo::service {

void AnswerDelays::Set(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  // Zero or less removes the entry, and For then answers zero as for an unknown path.
  if (delay <= std::chrono::milliseconds::zero()) {
    delays_.erase(path);
  } else {
    delays_[path] = delay;
  }
}

std::chrono::milliseconds AnswerDelays::For(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = delays_.find(path);
  return it == delays_.end() ? std::chrono::milliseconds::zero() : it->second;
}

}  // namespace talvo::service
