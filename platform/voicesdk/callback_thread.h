// The thread on which an SDK calls its user back. Close() is the fence the SDKs promise: once
// it returns, no task of this thread runs any more (a task running on another thread's
// behalf is waited for; called from a task of its own, the rest is dropped).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/framework_thread.h"

namespace voicesdk {

class CallbackThread {
 public:
  // Null when the thread cannot start.
  static std::unique_ptr<CallbackThread> Start(const std::string& name);
  // Closes, then stops the thread (joined unless this is the thread itself: then it is
  // joined by the reaper, see Reap).
  ~CallbackThread();
  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  // False (and the task dropped) once closed.
  bool Post(std::function<void()> task);
  bool PostDelayed(std::function<void()> task, std::chrono::milliseconds delay);
  // Runs `task` every `interval` until it returns false or the thread closes.
  bool PostRepeating(std::function<bool()> task, std::chrono::milliseconds interval);

  void Close();
  bool closed() const;
  bool OnThread() const;

 private:
  explicit CallbackThread(std::unique_ptr<nbase::FrameworkThread> thread);
  std::function<void()> Guarded(std::function<void()> task);

  struct Shared {
    // Held while a task runs and while closing, so Close waits for a running task.
    std::recursive_mutex run_mutex;
    std::atomic<bool> closed{false};
  };

  std::unique_ptr<nbase::FrameworkThread> thread_;
  std::thread::id thread_id_;
  // Held while posting, so nothing is posted once Close has begun.
  mutable std::mutex post_mutex_;
  std::shared_ptr<Shared> shared_;
};

// Runs `work` on a process-wide worker thread, off the caller's: teardown that must not hold
// up a caller that was promised an immediate return, or that cannot join its own thread.
void Reap(std::function<void()> work);

}  // namespace voicesdk
