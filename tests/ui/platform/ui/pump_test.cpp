// The UI loop runs nbase tasks inside Qt's event loop.
#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/message_loop.h"
#include "platform/ui/ui.h"

namespace {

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
      loop.Quit();
    }, std::chrono::milliseconds(50));
  });
  // Bound the test: a pump that never wakes must not hang it.
  QTimer::singleShot(10000, [&] { loop.Quit(); });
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
  QTimer::singleShot(10000, [&] { ADD_FAILURE() << "Quit did not end Run"; loop.Quit(); });
  loop.Run();
  quitter.join();
  EXPECT_TRUE(started);
}

}  // namespace
