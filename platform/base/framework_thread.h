// A thread with a message loop, and the registry of threads by id.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/callback.h"
#include "platform/base/message_loop.h"

namespace nbase {

// Subclasses override Init and Cleanup, which run on the thread before and after its loop.
// Start() makes a new thread with a default loop and returns once that loop runs;
// RunOnCurrentThreadWithLoop() turns the calling thread (for the UI, the process's first
// thread) into the framework thread and returns when its loop has ended.
class FrameworkThread {
 public:
  explicit FrameworkThread(std::string name);
  virtual ~FrameworkThread();
  FrameworkThread(const FrameworkThread&) = delete;
  FrameworkThread& operator=(const FrameworkThread&) = delete;

  bool Start();
  bool StartWithLoop(MessageLoop::Type type);
  void RunOnCurrentThreadWithLoop(MessageLoop::Type type);

  // Asks the loop to end after the task that is running; does not wait. Nothing happens when
  // the loop is not running.
  void Quit();
  // Quits the loop and waits for a thread started with Start(); no time-out.
  void Stop();
  bool IsRunning() const;

  const std::string& thread_name() const { return name_; }
  // The loop while the thread runs, else null.
  MessageLoop* message_loop() const;

 protected:
  virtual void Init() {}
  virtual void Cleanup() {}

 private:
  void RunLoop(MessageLoop::Type type);

  const std::string name_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable started_;
  MessageLoop* loop_ = nullptr;
  bool running_ = false;
  // Set once the loop of the latest Start() is up, and left set when it ends: Start() waits on
  // this, so a loop that ends at once (or a Stop() meanwhile) cannot leave it waiting.
  bool loop_started_ = false;
};

// Threads register under an integer id; posting to an id that no running thread holds drops
// the closure (and destroys it on the poster's thread).
class ThreadManager {
 public:
  // Registers the calling thread's loop under `id` (a thread holds one id; registering again
  // under another moves it). False when the thread has no loop or the id is taken by another
  // thread.
  static bool RegisterThread(int id);
  // Unregisters the calling thread; from then on posts to its id are dropped.
  static bool UnregisterThread();
  // The id of the calling thread, or -1.
  static int QueryThreadId();
  static bool IsThreadRegistered(int id);

  static bool PostTask(int id, StdClosure task);
  static bool PostDelayedTask(int id, StdClosure task, int64_t delay_us);
  static bool PostRepeatedTask(int id, StdClosure task, int64_t delay_us, int times);
  // A weakly bound task repeats until its owner or flag is gone.
  template <typename F>
  static bool PostRepeatedTask(int id, const WeakCallback<F>& task, int64_t delay_us, int times) {
    return PostRepeatedTaskImpl(id, task, delay_us, times, [task] { return task.Expired(); });
  }

 private:
  static bool PostRepeatedTaskImpl(int id, StdClosure task, int64_t delay_us, int times,
                                   std::function<bool()> expired);
};

}  // namespace nbase
