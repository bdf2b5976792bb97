// Task queues with timers, run by a pump.
//
// A MessageLoop belongs to the thread that runs it. Any thread may post to it. The default
// pump waits on a condition variable; the UI layer installs a pump that drives the loop from
// the toolkit's own event loop (see SetUIMessagePumpFactory), so UI tasks and window events
// share one thread and one loop.
#pragma once

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/base/callback.h"

namespace nbase {

using TimePoint = std::chrono::steady_clock::time_point;

// What a pump drives. DoWork runs the tasks that are due and returns when the next one is
// due (TimePoint::max() when none is waiting).
class MessagePumpDelegate {
 public:
  virtual ~MessagePumpDelegate() = default;
  virtual TimePoint DoWork() = 0;
};

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Runs until Quit() is called on the pump's thread (from inside a task).
  virtual void Run(MessagePumpDelegate* delegate) = 0;
  virtual void Quit() = 0;
  // Called from any thread when a task was queued that is due at `when`.
  virtual void ScheduleWork(TimePoint when) = 0;
};

// The pump of the default loop: a condition variable with a deadline.
class DefaultMessagePump : public MessagePump {
 public:
  void Run(MessagePumpDelegate* delegate) override;
  void Quit() override;
  void ScheduleWork(TimePoint when) override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool work_scheduled_ = false;
};

using MessagePumpFactory = std::function<std::unique_ptr<MessagePump>()>;

// The UI layer calls this once, before any UI loop starts, with a factory of pumps that run
// inside its event loop. Without it a UI loop is a default loop.
void SetUIMessagePumpFactory(MessagePumpFactory factory);

class MessageLoop : private MessagePumpDelegate {
 public:
  enum class Type { kDefault, kUI };

  // A loop becomes the calling thread's current loop when it is made, and stays so until it
  // is destroyed; it must be made, run and destroyed on one thread.
  explicit MessageLoop(Type type = Type::kDefault);
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The loop running on the calling thread, or null.
  static MessageLoop* current();

  Type type() const { return type_; }

  void PostTask(StdClosure task);
  void PostDelayedTask(StdClosure task, std::chrono::microseconds delay);
  // Runs `task` every `delay`, `times` times; -1 repeats until `expired` says so (or for
  // ever when `expired` is empty).
  void PostRepeatedTask(StdClosure task, std::chrono::microseconds delay, int times,
                        std::function<bool()> expired = {});

  // Runs tasks on the calling thread until Quit(). Returns at once when Quit() came first.
  void Run();
  // Ends Run() after the task that is running; callable from any thread. Calls after the
  // first, until Run() has returned, change nothing.
  void Quit();

 private:
  enum class State { kIdle, kRunning, kQuitting };
  struct DelayedTask {
    StdClosure task;
    TimePoint when;
    uint64_t sequence;  // keeps tasks due at the same moment in post order
    bool operator>(const DelayedTask& other) const {
      return when != other.when ? when > other.when : sequence > other.sequence;
    }
  };

  TimePoint DoWork() override;
  bool IsRunning() const { return state_.load(std::memory_order_acquire) == State::kRunning; }

  const Type type_;
  std::unique_ptr<MessagePump> pump_;
  MessageLoop* const previous_;
  std::mutex mutex_;
  // Tasks to run as soon as possible, in post order; the pump is woken only when this turns
  // from empty to non-empty, since a non-empty queue has already woken it.
  std::deque<StdClosure> incoming_;
  std::priority_queue<DelayedTask, std::vector<DelayedTask>, std::greater<>> delayed_;
  uint64_t next_sequence_ = 0;
  // Changed under mutex_, read without it.
  std::atomic<State> state_{State::kIdle};
  // The batch taken from incoming_ that the loop's thread is working through (that thread
  // only): one lock per batch, not per task.
  std::deque<StdClosure> work_;
};

}  // namespace nbase
