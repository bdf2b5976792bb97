/*
 * Makes the flag weak callbacks look at, on first use, and cancels it.
 */
#include "platform/base/callback.h"

namespace nbase {

std::weak_ptr<internal::WeakFlagState> SupportWeakCallback::GetWeakFlag() const {
  std::lock_guard<std::mutex> guard(state_mutex_);
  if (!state_) state_ = std::make_shared<internal::WeakFlagState>();
  return state_;
}

void SupportWeakCallback::CancelWeakCallbacks() {
  // The flag is detached before its own lock is awaited: waiting with state_mutex_ held would
  // deadlock with a running callback that binds another.
  std::shared_ptr<internal::WeakFlagState> state;
  {
    std::lock_guard<std::mutex> guard(state_mutex_);
    state = std::move(state_);
  }
  if (!state) return;
  std::lock_guard<std::recursive_mutex> guard(state->mutex);
  state->alive = false;
}

bool WeakCallbackFlag::HasUsed() const {
  std::lock_guard<std::mutex> guard(state_mutex_);
  return state_ != nullptr;
}

}  // namespace nbase
