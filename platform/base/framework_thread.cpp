#include "platform/base/framework_thread.h"

#include <pthread.h>

#include <utility>

namespace nbase {

FrameworkThread::FrameworkThread(std::string name) : name_(std::move(name)) {}

FrameworkThread::~FrameworkThread() { Stop(); }

bool FrameworkThread::Start() { return StartWithLoop(MessageLoop::Type::kDefault); }

bool FrameworkThread::StartWithLoop(MessageLoop::Type type) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_ || thread_.joinable()) return false;
  loop_started_ = false;
  try {
    thread_ = std::thread([this, type] {
      // Debuggers, crash dumps and `ps -L` show the name (cut to the system's 15 bytes).
      pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
      RunLoop(type);
    });
  } catch (const std::system_error&) {
    return false;
  }
  started_.wait(lock, [this] { return loop_started_; });
  return true;
}

void FrameworkThread::RunOnCurrentThreadWithLoop(MessageLoop::Type type) { RunLoop(type); }

void FrameworkThread::RunLoop(MessageLoop::Type type) {
  MessageLoop loop(type);
  Init();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loop_ = &loop;
    running_ = true;
    loop_started_ = true;
  }
  started_.notify_all();
  loop.Run();
  Cleanup();
  // The registry must never point at a loop that is gone: a thread whose Cleanup did not
  // unregister is unregistered here, so later posts to its id are dropped.
  if (ThreadManager::QueryThreadId() >= 0) ThreadManager::UnregisterThread();
  std::lock_guard<std::mutex> lock(mutex_);
  loop_ = nullptr;
  running_ = false;
}

void FrameworkThread::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loop_) loop_->Quit();
}

void FrameworkThread::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (loop_) loop_->Quit();
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    thread = std::move(thread_);
  }
  thread.join();
}

bool FrameworkThread::IsRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

MessageLoop* FrameworkThread::message_loop() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loop_;
}

}  // namespace nbase
