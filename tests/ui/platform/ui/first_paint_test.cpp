// GlobalManager::RunAfterFirstPaint: start-up work that waits for the first window's paint.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>

#include "platform/base/message_loop.h"
#include "platform/ui/core/global_manager.h"

namespace {

using namespace std::chrono_literals;

class PaintCountingWidget : public QWidget {
 public:
  int paints = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QWidget::event(event);
  }
};

TEST(FirstPaintTest, TheTaskRunsOnceAfterAWindowsFirstPaintAndNotBefore) {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  PaintCountingWidget window;
  window.resize(120, 80);
  int runs = 0;
  int paints_before_run = 0;
  ui::GlobalManager::RunAfterFirstPaint([&] {
    ++runs;
    paints_before_run = window.paints;
    loop.Quit();
  });
  bool ran_before_show = false;
  loop.PostTask([&] {
    // Tasks and events run, no window has painted: the task waits.
    QCoreApplication::processEvents();
    ran_before_show = runs > 0;
    window.show();
  });
  loop.PostDelayedTask([&] { loop.Quit(); }, 10s);  // the bound, should no paint come
  loop.Run();
  EXPECT_FALSE(ran_before_show);
  ASSERT_EQ(runs, 1);
  EXPECT_GE(paints_before_run, 1);

  // Once: later paints run nothing.
  window.repaint();
  QCoreApplication::processEvents();
  EXPECT_GE(window.paints, paints_before_run + 1);
  EXPECT_EQ(runs, 1);
}

}  // namespace
