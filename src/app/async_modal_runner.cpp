#include "app/async_modal_runner.h"

#include <utility>

#include "app/threads.h"

AsyncModalRunner::AsyncModalRunner(Delegate* delegate)
    : FrameworkThread("Async Modal Runner"), delegate_(delegate) {}

AsyncModalRunner::~AsyncModalRunner() { Stop(); }

bool AsyncModalRunner::DoModal(nbase::StdClosure modal) {
  if (IsRunning() || !modal) return false;
  modal_ = std::move(modal);
  return Start();
}

void AsyncModalRunner::RequestQuit() {
  if (quit_requested_.exchange(true)) return;
  Quit();
}

void AsyncModalRunner::Init() {
  // The loop starts with the modal task; later posts queue behind it.
  nbase::MessageLoop::current()->PostTask(std::exchange(modal_, nullptr));
}

void AsyncModalRunner::Cleanup() {
  if (delegate_) delegate_->OnThreadWillExit(this);
}

AsyncModalRunnerManager* AsyncModalRunnerManager::GetInstance() {
  static AsyncModalRunnerManager instance;
  return &instance;
}

AsyncModalRunnerManager::~AsyncModalRunnerManager() {
  CancelWeakCallbacks();
  CancelAll();
}

bool AsyncModalRunnerManager::DoModal(nbase::StdClosure modal) {
  auto runner = std::make_shared<AsyncModalRunner>(this);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    runners_.push_back(runner);
  }
  if (runner->DoModal(std::move(modal))) return true;
  RemoveRunner(runner.get());
  return false;
}

void AsyncModalRunnerManager::CancelAll() {
  std::list<std::shared_ptr<AsyncModalRunner>> taken;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    taken.swap(runners_);
  }
  // Every runner is asked first, then each is waited for, so they wind down together.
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
