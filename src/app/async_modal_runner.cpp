#include "app/async_modal_runner.h"

#include "app/threads.h"

AsyncModalRunner::AsyncModalRunner(Delegate* delegate) : delegate_(delegate) {}

AsyncModalRunner::~AsyncModalRunner() {
  RequestQuit();
  Join();
}

bool AsyncModalRunner::Start(ModalLoop loop) {
  if (thread_.joinable()) return false;
  running_ = true;
  try {
    thread_ = std::thread([this, loop = std::move(loop)] {
      loop(*this);
      running_ = false;
      if (delegate_) delegate_->OnThreadWillExit(this);
    });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

void AsyncModalRunner::RequestQuit() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    quit_requested_ = true;
  }
  quit_.notify_all();
}

void AsyncModalRunner::WaitForQuit() {
  std::unique_lock<std::mutex> lock(mutex_);
  quit_.wait(lock, [this] { return quit_requested_.load(); });
}

void AsyncModalRunner::Join() {
  if (!thread_.joinable()) return;
  // The last reference can go on the runner's own thread; it cannot wait for itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

AsyncModalRunnerManager* AsyncModalRunnerManager::GetInstance() {
  static AsyncModalRunnerManager instance;
  return &instance;
}

AsyncModalRunnerManager::~AsyncModalRunnerManager() {
  CancelWeakCallbacks();
  CancelAll();
}

bool AsyncModalRunnerManager::DoModal(AsyncModalRunner::ModalLoop loop) {
  auto runner = std::make_shared<AsyncModalRunner>(this);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    runners_.push_back(runner);
  }
  if (runner->Start(std::move(loop))) return true;
  RemoveRunner(runner.get());
  return false;
}

void AsyncModalRunnerManager::CancelAll() {
  std::list<std::shared_ptr<AsyncModalRunner>> taken;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    taken.swap(runners_);
  }
  for (const auto& runner : taken) {
    if (runner->IsRunning() && !runner->IsQuitRequested()) runner->RequestQuit();
  }
  for (const auto& runner : taken) runner->Join();
}

size_t AsyncModalRunnerManager::RunnerCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return runners_.size();
}

void AsyncModalRunnerManager::OnThreadWillExit(AsyncModalRunner* runner) {
  // Only the address travels: the list holds the runner, so it is never freed on its thread.
  PostTask(kThreadUI, ToWeakCallback([this, runner] { RemoveRunner(runner); }));
}

void AsyncModalRunnerManager::RemoveRunner(AsyncModalRunner* runner) {
  std::shared_ptr<AsyncModalRunner> released;  // destroyed after the lock is left
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = runners_.begin(); it != runners_.end(); ++it) {
    if (it->get() == runner) {
      released = std::move(*it);
      runners_.erase(it);
      return;
    }
  }
}
