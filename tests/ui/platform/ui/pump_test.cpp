// The UI loop runs nbase tasks inside Qt's event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "platform/base/message_loop.h"
#include "platform/ui/ui.h"

namespace {

using namespace std::chrono_literals;

// Counts, while it lives, the wake-ups that each object of the UI thread gets: queued calls to
// it and the timeouts of its QTimers. A pump that spins wakes its own object over and over.
// Unlike the thread's processor time, which a loaded machine inflates (the time a virtual CPU
// is taken away, interrupts) on a pump that does nothing wrong, a count of wake-ups does not
// depend on the load.
class PumpWakeCounter : public QObject {
 public:
  PumpWakeCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~PumpWakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

  int Busiest() const {
    int most = 0;
    for (const auto& [object, count] : counts_) most = std::max(most, count);
    return most;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) {
      ++counts_[watched];
    } else if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched)) {
      // Not the single-shot timers that earlier tests left behind: each fires once, but the
      // next one may be made where the last one was.
      ++counts_[watched->parent() ? watched->parent() : watched];
    }
    return false;
  }

 private:
  std::map<const QObject*, int> counts_;
};

TEST(QtMessagePumpTest, PostsFromAnotherThreadRunInOrderOnTheUiThreadAndDelayedOnesFire) {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<bool> wrong_thread{false};
  bool delayed_ran = false;
  bool qt_event_ran = false;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration delayed_after{};

  QObject guard;
  // Qt's own events run in the same loop.
  QTimer::singleShot(0, [&] { qt_event_ran = true; });
  std::thread poster([&] {
    for (int i = 0; i < 200; ++i) {
      loop.PostTask([&, i] {
        if (std::this_thread::get_id() != ui_thread) wrong_thread = true;
        order.push_back(i);
      });
    }
    loop.PostDelayedTask([&] {
      delayed_ran = true;
      delayed_after = std::chrono::steady_clock::now() - start;
      // Through Qt's queue, behind the event above: on a slow machine the loop may find this
      // task due before it first waits for Qt's events, and must still deliver them.
      QMetaObject::invokeMethod(&guard, [&] { loop.Quit(); }, Qt::QueuedConnection);
    }, std::chrono::milliseconds(50));
  });
  // Bound the test: a pump that never wakes must not hang it.
  QTimer::singleShot(10000, &guard, [&] { loop.Quit(); });
  loop.Run();
  poster.join();

  EXPECT_FALSE(wrong_thread);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_TRUE(delayed_ran);
  EXPECT_GE(delayed_after, std::chrono::milliseconds(50));
  EXPECT_TRUE(qt_event_ran);
}

TEST(QtMessagePumpTest, QuitFromAnotherThreadEndsRun) {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  std::atomic<bool> started{false};
  loop.PostTask([&] { started = true; });
  std::thread quitter([&] {
    while (!started) std::this_thread::yield();
    loop.Quit();
  });
  QObject guard;
  QTimer::singleShot(10000, &guard, [&] {
    ADD_FAILURE() << "Quit did not end Run";
    loop.Quit();
  });
  loop.Run();
  quitter.join();
  EXPECT_TRUE(started);
}

TEST(QtMessagePumpTest, TasksRunInsideANestedLoopOfATaskWithoutSpinning) {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  bool delayed_ran = false;
  std::atomic<bool> cross_thread_ran{false};
  int wakes = 0;
  std::chrono::steady_clock::duration wall{};
  std::thread poster;
  loop.PostTask([&] {
    // The task opens a modal loop, as a dialog's or a menu's exec does.
    QEventLoop nested;
    const auto wall_start = std::chrono::steady_clock::now();
    PumpWakeCounter counter;
    loop.PostDelayedTask([&] {
      delayed_ran = true;
      if (cross_thread_ran) nested.quit();
    }, 300ms);
    poster = std::thread([&] {
      loop.PostTask([&] {
        cross_thread_ran = true;
        if (delayed_ran) nested.quit();
      });
    });
    QTimer::singleShot(10000, &nested, [&] { nested.quit(); });
    nested.exec();
    wall = std::chrono::steady_clock::now() - wall_start;
    wakes = counter.Busiest();
    loop.Quit();
  });
  QObject guard;
  QTimer::singleShot(15000, &guard, [&] { loop.Quit(); });
  loop.Run();
  poster.join();
  EXPECT_TRUE(delayed_ran);
  EXPECT_TRUE(cross_thread_ran);
  EXPECT_GE(wall, 300ms);
  // Waiting for the delayed task must leave the processor alone: a post, a cross-thread post
  // and the timer of the delayed task wake the pump a few times, a spinning pump hundreds.
  EXPECT_LT(wakes, 20) << "the UI pump spins during a nested loop";
}

}  // namespace
