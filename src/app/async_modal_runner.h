// Worker threads that each run a modal loop of their own and must not outlive the program.
// The manager keeps them, drops each one on the UI thread once its thread is about to end,
// and at shut-down asks the rest to quit and waits for them.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "platform/base/callback.h"
#include "platform/base/framework_thread.h"

// A thread whose loop is the modal loop: it runs the modal task first, then whatever is posted
// to it, until quit is asked for (RequestQuit, or the modal task quitting its own loop).
class AsyncModalRunner : public nbase::FrameworkThread {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Called on the runner's thread just before that thread ends.
    virtual void OnThreadWillExit(AsyncModalRunner* runner) = 0;
  };

  explicit AsyncModalRunner(Delegate* delegate);
  ~AsyncModalRunner() override;

  // Starts the thread and its loop with `modal` as its first task; false when the thread
  // cannot start or was started before.
  bool DoModal(nbase::StdClosure modal);
  // Asks the loop to end after the task that is running. Only the first request is passed on.
  void RequestQuit();
  bool IsQuitRequested() const { return quit_requested_; }
  // Waits for the thread to end; harmless when there is none.
  void Join() { Stop(); }

 private:
  void Init() override;
  void Cleanup() override;

  Delegate* const delegate_;
  nbase::StdClosure modal_;
  std::atomic<bool> quit_requested_{false};
};

class AsyncModalRunnerManager : public AsyncModalRunner::Delegate,
                                public nbase::SupportWeakCallback {
 public:
  static AsyncModalRunnerManager* GetInstance();
  ~AsyncModalRunnerManager() override;

  // Starts a runner with the modal task and keeps it; false when its thread cannot start.
  bool DoModal(nbase::StdClosure modal);
  // Asks every kept runner to quit and waits for each thread. Called on the UI thread after
  // its loop has ended.
  void CancelAll();
  size_t RunnerCount();

  void OnThreadWillExit(AsyncModalRunner* runner) override;

 private:
  AsyncModalRunnerManager() = default;
  void RemoveRunner(AsyncModalRunner* runner);

  std::mutex mutex_;
  std::list<std::shared_ptr<AsyncModalRunner>> runners_;
};
