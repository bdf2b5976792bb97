// The UI loop runs nbase tasks inside Qt's event loop.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/message_loop.h"
#include "platform/ui/ui.h"

namespace {

using namespace std::chrono_literals;

std::chrono::microseconds ThreadCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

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
  std::chrono::microseconds cpu{};
  std::chrono::steady_clock::duration wall{};
  std::thread poster;
  loop.PostTask([&] {
    // The task opens a modal loop, as a dialog's or a menu's exec does.
    QEventLoop nested;
    const auto wall_start = std::chrono::steady_clock::now();
    const auto cpu_start = ThreadCpuTime();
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
    cpu = ThreadCpuTime() - cpu_start;
    loop.Quit();
  });
  QObject guard;
  QTimer::singleShot(15000, &guard, [&] { loop.Quit(); });
  loop.Run();
  poster.join();
  EXPECT_TRUE(delayed_ran);
  EXPECT_TRUE(cross_thread_ran);
  EXPECT_GE(wall, 300ms);
  // Waiting for the delayed task must leave the processor alone.
  EXPECT_LT(cpu, wall / 4) << "the UI pump spins during a nested loop";
}

}  // namespace
