#include "platform/voicesdk/callback_thread.h"

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <utility>

#include "platform/base/no_destructor.h"

namespace voicesdk {

namespace {

// The reaper: one default loop for the process, started at first use. A process that ends
// while teardown is still under way waits for it (bounded) before its static objects go, since
// that teardown uses them.
class Reaper {
 public:
  static constexpr auto kExitWait = std::chrono::seconds(10);

  Reaper() : thread_("voice sdk reaper") {
    thread_.Start();
    std::atexit([] { Get().Drain(); });
  }
  static Reaper& Get() {
    static nbase::NoDestructor<Reaper> reaper;
    return *reaper;
  }
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    nbase::MessageLoop* loop = thread_.message_loop();
    if (!loop) return;
    ++pending_;
    loop->PostTask([this, work = std::move(work)] {
      work();
      std::lock_guard done(mutex_);
      --pending_;
      drained_.notify_all();
    });
  }

 private:
  void Drain() {
    std::unique_lock lock(mutex_);
    drained_.wait_for(lock, kExitWait, [this] { return pending_ == 0; });
  }

  std::mutex mutex_;
  std::condition_variable drained_;
  int pending_ = 0;
  nbase::FrameworkThread thread_;
};

}  // namespace

void Reap(std::function<void()> work) { Reaper::Get().Post(std::move(work)); }

std::unique_ptr<CallbackThread> CallbackThread::Start(const std::string& name) {
  auto thread = std::make_unique<nbase::FrameworkThread>(name);
  if (!thread->Start()) return nullptr;
  auto result = std::unique_ptr<CallbackThread>(new CallbackThread(std::move(thread)));
  // The loop's thread id, learned from a first task.
  std::promise<std::thread::id> id;
  auto id_future = id.get_future();
  result->thread_->message_loop()->PostTask([&id] { id.set_value(std::this_thread::get_id()); });
  result->thread_id_ = id_future.get();
  return result;
}

CallbackThread::CallbackThread(std::unique_ptr<nbase::FrameworkThread> thread)
    : thread_(std::move(thread)), shared_(std::make_shared<Shared>()) {}

CallbackThread::~CallbackThread() {
  Close();
  if (OnThread()) {
    // A thread cannot join itself: quit its loop now and join it from the reaper.
    thread_->Quit();
    std::shared_ptr<nbase::FrameworkThread> thread(std::move(thread_));
    Reap([thread] { thread->Stop(); });
  } else {
    thread_->Stop();
  }
}

std::function<void()> CallbackThread::Guarded(std::function<void()> task) {
  return [shared = shared_, task = std::move(task)] {
    std::lock_guard lock(shared->run_mutex);
    if (!shared->closed) task();
  };
}

bool CallbackThread::Post(std::function<void()> task) {
  std::lock_guard lock(post_mutex_);
  if (shared_->closed) return false;
  thread_->message_loop()->PostTask(Guarded(std::move(task)));
  return true;
}

bool CallbackThread::PostDelayed(std::function<void()> task, std::chrono::milliseconds delay) {
  std::lock_guard lock(post_mutex_);
  if (shared_->closed) return false;
  thread_->message_loop()->PostDelayedTask(Guarded(std::move(task)), delay);
  return true;
}

bool CallbackThread::PostRepeating(std::function<bool()> task, std::chrono::milliseconds interval) {
  std::lock_guard lock(post_mutex_);
  if (shared_->closed) return false;
  // Only the loop's thread touches `done`.
  auto done = std::make_shared<bool>(false);
  auto step = [shared = shared_, done, task = std::move(task)] {
    std::lock_guard lock(shared->run_mutex);
    if (shared->closed || *done) return;
    if (!task()) *done = true;
  };
  thread_->message_loop()->PostRepeatedTask(
      std::move(step), interval, -1, [shared = shared_, done] { return shared->closed || *done; });
  return true;
}

void CallbackThread::Close() {
  {
    std::lock_guard lock(post_mutex_);
    shared_->closed = true;
  }
  // Waits for a task running on the thread (not when called from that task itself).
  std::lock_guard lock(shared_->run_mutex);
}

bool CallbackThread::closed() const { return shared_->closed; }

bool CallbackThread::OnThread() const { return std::this_thread::get_id() == thread_id_; }

}  // namespace voicesdk
