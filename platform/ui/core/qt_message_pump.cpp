#include "platform/ui/core/qt_message_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>

#include "platform/ui/internal/loop_turn.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui {

namespace {

class QtMessagePump : public nbase::MessagePump {
 public:
  QtMessagePump() {
    internal::EnsureApplication();
    context_ = new QObject;
    timer_ = new QTimer(context_);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, context_, [this] { DoWork(); });
    // Each wake-up and each wait of Qt's loop ends a turn of the UI loop.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
      QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, context_, &internal::AdvanceLoopTurn);
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_, &internal::AdvanceLoopTurn);
    }
  }

  ~QtMessagePump() override {
    std::lock_guard<std::mutex> lock(mutex_);
    delete context_;  // drops the queued wake-ups that point at this pump
    context_ = nullptr;
  }

  void Run(nbase::MessagePumpDelegate* delegate) override {
    delegate_ = delegate;
    quit_ = false;
    QEventLoop loop;
    loop_ = &loop;
    const internal::LoopPass pass;
    DoWork();
    if (!quit_) loop.exec();
    loop_ = nullptr;
    delegate_ = nullptr;
    timer_->stop();
  }

  void Quit() override {
    quit_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!context_) return;
    QMetaObject::invokeMethod(context_, [this] {
      if (loop_) loop_->quit();
    }, Qt::QueuedConnection);
  }

  void ScheduleWork(nbase::TimePoint) override {
    // One queued wake-up at a time; DoWork finds out what is due and arms the timer.
    if (wake_pending_.exchange(true)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!context_) return;
    QMetaObject::invokeMethod(context_, [this] { DoWork(); }, Qt::QueuedConnection);
  }

 private:
  // Also runs inside nested event loops (a dialog's or a menu's exec, processEvents in a task):
  // posted tasks keep running there, as Qt's own timers and events do, and a wake-up that finds
  // nothing due arms the timer instead of coming straight back.
  void DoWork() {
    wake_pending_ = false;
    if (!delegate_ || quit_) return;
    nbase::TimePoint next = nbase::TimePoint::max();
    {
      const internal::LoopPass pass;  // a turn of its own
      next = delegate_->DoWork();
    }
    if (quit_ || !delegate_) return;
    if (next == nbase::TimePoint::max()) {
      timer_->stop();
      return;
    }
    // A timer takes an int of milliseconds; a task due later than that wakes the pump once
    // on the way, which then re-arms the timer for what is left.
    auto delay = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    const int64_t clamped = std::clamp<int64_t>(delay.count(), 0, std::numeric_limits<int>::max());
    timer_->start(static_cast<int>(clamped));
  }

  std::mutex mutex_;
  QObject* context_ = nullptr;
  QTimer* timer_ = nullptr;
  QEventLoop* loop_ = nullptr;
  nbase::MessagePumpDelegate* delegate_ = nullptr;
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> quit_{false};
};

}  // namespace

std::unique_ptr<nbase::MessagePump> CreateQtMessagePump() { return std::make_unique<QtMessagePump>(); }

}  // namespace ui
