// Weakly bound callbacks.
//
// An object that posts work on its own behalf derives from SupportWeakCallback and wraps the
// closure with ToWeakCallback(). The wrapped closure does nothing once the object is gone.
// A closure that is running holds the owner's flag lock, so an owner that dies on another
// thread waits for it to finish; an owner that dies inside its own callback (a window that
// closes itself) is fine too, because the lock is recursive.
//
// The flag is cancelled by ~SupportWeakCallback, which runs after the derived class's
// members are gone. An object whose callbacks can run on a thread other than the one that
// destroys it calls CancelWeakCallbacks() first thing in its own destructor (toolkit windows
// do it for their subclasses when they are destroyed).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace nbase {

using StdClosure = std::function<void()>;

namespace internal {
struct WeakFlagState {
  std::recursive_mutex mutex;
  bool alive = true;
};
}  // namespace internal

// A closure that runs only while the flag it was bound to is alive. Expired() tells a
// repeating timer when to stop.
template <typename F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<internal::WeakFlagState> flag, F f)
      : flag_(std::move(flag)), f_(std::move(f)) {}

  // Returns what the closure returns (UI event handlers answer bool), or a default value
  // when the owner is gone.
  template <typename... Args>
  std::invoke_result_t<const F&, Args...> operator()(Args&&... args) const {
    using Result = std::invoke_result_t<const F&, Args...>;
    std::shared_ptr<internal::WeakFlagState> state = flag_.lock();
    if (!state) return Result();
    std::lock_guard<std::recursive_mutex> guard(state->mutex);
    if (!state->alive) return Result();
    return f_(std::forward<Args>(args)...);
  }

  bool Expired() const {
    std::shared_ptr<internal::WeakFlagState> state = flag_.lock();
    if (!state) return true;
    std::lock_guard<std::recursive_mutex> guard(state->mutex);
    return !state->alive;
  }

 private:
  std::weak_ptr<internal::WeakFlagState> flag_;
  F f_;
};

// The owner side: holds the flag that its weak callbacks look at.
class SupportWeakCallback {
 public:
  SupportWeakCallback() = default;
  SupportWeakCallback(const SupportWeakCallback&) : SupportWeakCallback() {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  virtual ~SupportWeakCallback() { CancelWeakCallbacks(); }

  template <typename F>
  WeakCallback<std::decay_t<F>> ToWeakCallback(F&& f) const {
    return WeakCallback<std::decay_t<F>>(GetWeakFlag(), std::forward<F>(f));
  }

  std::weak_ptr<internal::WeakFlagState> GetWeakFlag() const;

  // Waits for a running callback of this owner (on another thread) to finish, then makes
  // every callback bound so far a no-op. Safe to call more than once.
  // Callbacks bound later take a fresh flag.
  void CancelWeakCallbacks();

 protected:
  mutable std::shared_ptr<internal::WeakFlagState> state_;
  mutable std::mutex state_mutex_;
};

// A stand-alone flag, for work that must be cancellable on its own (a repeating timer, a
// countdown) without cancelling everything else the owner has posted.
class WeakCallbackFlag : public SupportWeakCallback {
 public:
  // Cancels what was bound so far; the flag can be used again afterwards.
  void Cancel() { CancelWeakCallbacks(); }
  // True when a callback has been bound since the flag was made or last cancelled.
  bool HasUsed() const;
};

}  // namespace nbase
