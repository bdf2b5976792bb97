#include "platform/base/message_loop.h"

#include <utility>

namespace nbase {
namespace {

thread_local MessageLoop* g_current_loop = nullptr;

std::mutex& UIPumpFactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

MessagePumpFactory& UIPumpFactory() {
  static MessagePumpFactory factory;
  return factory;
}

std::unique_ptr<MessagePump> CreatePump(MessageLoop::Type type) {
  if (type == MessageLoop::Type::kUI) {
    std::lock_guard<std::mutex> guard(UIPumpFactoryMutex());
    if (UIPumpFactory()) return UIPumpFactory()();
  }
  return std::make_unique<DefaultMessagePump>();
}

}  // namespace

void DefaultMessagePump::Run(MessagePumpDelegate* delegate) {
  for (;;) {
    TimePoint next = delegate->DoWork();
    std::unique_lock<std::mutex> lock(mutex_);
    if (quit_) break;
    if (work_scheduled_) {
      work_scheduled_ = false;
      continue;
    }
    if (next == TimePoint::max()) {
      wake_.wait(lock, [this] { return quit_ || work_scheduled_; });
    } else {
      wake_.wait_until(lock, next, [this] { return quit_ || work_scheduled_; });
    }
    if (quit_) break;
    work_scheduled_ = false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = false;
}

void DefaultMessagePump::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = true;
  wake_.notify_one();
}

void DefaultMessagePump::ScheduleWork(TimePoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  work_scheduled_ = true;
  wake_.notify_one();
}

void SetUIMessagePumpFactory(MessagePumpFactory factory) {
  std::lock_guard<std::mutex> guard(UIPumpFactoryMutex());
  UIPumpFactory() = std::move(factory);
}

MessageLoop::MessageLoop(Type type)
    : type_(type), pump_(CreatePump(type)), previous_(g_current_loop) {
  g_current_loop = this;
}

MessageLoop::~MessageLoop() {
  if (g_current_loop == this) g_current_loop = previous_;
  // Drop queued closures outside the lock: their destructors may post.
  std::deque<StdClosure> incoming;
  decltype(delayed_) delayed;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    std::swap(incoming, incoming_);
    std::swap(delayed, delayed_);
  }
}

MessageLoop* MessageLoop::current() { return g_current_loop; }

void MessageLoop::PostTask(StdClosure task) {
  if (!task) return;
  bool wake;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    wake = incoming_.empty();
    incoming_.push_back(std::move(task));
  }
  if (wake) pump_->ScheduleWork(std::chrono::steady_clock::now());
}

void MessageLoop::PostDelayedTask(StdClosure task, std::chrono::microseconds delay) {
  // No delay is no delay: such a task keeps its place among the plain posts.
  if (delay.count() <= 0) return PostTask(std::move(task));
  if (!task) return;
  // A delay near the 64-bit limit would overflow the clock's nanoseconds: such a task is due
  // at the end of time, never before.
  const TimePoint now = std::chrono::steady_clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::microseconds>(TimePoint::max() - now);
  const TimePoint when = delay >= room ? TimePoint::max() : now + delay;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    delayed_.push(DelayedTask{std::move(task), when, next_sequence_++});
  }
  pump_->ScheduleWork(when);
}

void MessageLoop::PostRepeatedTask(StdClosure task, std::chrono::microseconds delay, int times,
                                   std::function<bool()> expired) {
  if (times == 0 || !task) return;
  if (expired && expired()) return;
  // Each run re-posts the rest of the series, so a cancelled owner ends it at the next turn.
  auto run = [this, task, delay, times, expired]() mutable {
    if (expired && expired()) return;
    task();
    int rest = times < 0 ? -1 : times - 1;
    PostRepeatedTask(std::move(task), delay, rest, std::move(expired));
  };
  PostDelayedTask(std::move(run), delay);
}

TimePoint MessageLoop::DoWork() {
  // One turn: the tasks posted before it, in order, then the delayed tasks due when it began.
  // Work posted meanwhile waits for the next turn, so a task that posts itself cannot starve
  // the pump (the UI pump handles window events between turns).
  if (!IsRunning()) return TimePoint::max();
  if (work_.empty()) {
    std::lock_guard<std::mutex> guard(mutex_);
    work_.swap(incoming_);
  }
  while (!work_.empty()) {
    if (!IsRunning()) return TimePoint::max();
    StdClosure task = std::move(work_.front());
    work_.pop_front();
    task();
  }
  const TimePoint now = std::chrono::steady_clock::now();
  for (;;) {
    StdClosure task;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!IsRunning()) return TimePoint::max();
      if (delayed_.empty() || delayed_.top().when > now) {
        // Posts that came in meanwhile are due now.
        if (!incoming_.empty()) return now;
        return delayed_.empty() ? TimePoint::max() : delayed_.top().when;
      }
      task = std::move(const_cast<DelayedTask&>(delayed_.top()).task);
      delayed_.pop();
    }
    task();
  }
}

void MessageLoop::Run() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (state_ == State::kQuitting) {
      state_ = State::kIdle;
      return;
    }
    state_ = State::kRunning;
  }
  pump_->Run(this);
  std::lock_guard<std::mutex> guard(mutex_);
  state_ = State::kIdle;
}

void MessageLoop::Quit() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const bool running = state_ == State::kRunning;
    if (state_ == State::kQuitting) return;
    state_ = State::kQuitting;
    // A loop that has not started yet only remembers the request; its pump never ran.
    if (!running) return;
  }
  pump_->Quit();
}

}  // namespace nbase
