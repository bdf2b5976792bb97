// Worker threads that each run a modal loop of their own and must not outlive the program.
// The manager keeps them, drops each one on the UI thread once its thread is about to end,
// and at shut-down asks the rest to quit and waits for them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/callback.h"

class AsyncModalRunner {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Called on the runner's thread just before that thread ends.
    virtual void OnThreadWillExit(AsyncModalRunner* runner) = 0;
  };

  // The modal loop runs until it returns; it should return soon after quit is requested
  // (WaitForQuit blocks until then).
  using ModalLoop = std::function<void(AsyncModalRunner& runner)>;

  explicit AsyncModalRunner(Delegate* delegate);
  ~AsyncModalRunner();
  AsyncModalRunner(const AsyncModalRunner&) = delete;
  AsyncModalRunner& operator=(const AsyncModalRunner&) = delete;

  bool Start(ModalLoop loop);
  void RequestQuit();
  bool IsRunning() const { return running_; }
  bool IsQuitRequested() const { return quit_requested_; }
  // Blocks the calling (runner) thread until quit is requested.
  void WaitForQuit();
  // Waits for the thread; harmless when there is none or it was joined.
  void Join();

 private:
  Delegate* const delegate_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> quit_requested_{false};
  std::mutex mutex_;
  std::condition_variable quit_;
};

class AsyncModalRunnerManager : public AsyncModalRunner::Delegate,
                                public nbase::SupportWeakCallback {
 public:
  static AsyncModalRunnerManager* GetInstance();
  ~AsyncModalRunnerManager() override;

  // Starts a runner with the loop and keeps it; false when its thread cannot start.
  bool DoModal(AsyncModalRunner::ModalLoop loop);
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
