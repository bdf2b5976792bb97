/*
 * Posts toasts from the test's own thread and from a second one, and checks through a recorder
 * what was shown and that it was shown on the UI thread.
 */
#include <gtest/gtest.h>

#include "api/toast.h"
#include "unit/api/api_test_support.h"

namespace {

TEST(PostToastTest, EmptyTextShowsNothingAndOthersShowOnTheUiThread) {
  talvo_test::TestUiThread ui;
  talvo_test::ToastRecorder toasts;
  PostToast(L"");
  PostToast(L"房间已关闭");
  ASSERT_TRUE(toasts.WaitFor(1));
  const auto shown = toasts.Flush();
  // Two posts but one entry: the empty text left no trace.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"房间已关闭");
  EXPECT_EQ(shown[0].duration_ms, 2000);
  EXPECT_TRUE(shown[0].on_ui_thread);
}

TEST(PostToastTest, FromAnyThread) {
  talvo_test::TestUiThread ui;
  talvo_test::ToastRecorder toasts;
  std::thread other([] { PostToast(L"x"); });
  other.join();
  ASSERT_TRUE(toasts.WaitFor(1));
  EXPECT_TRUE(toasts.Flush()[0].on_ui_thread);
}

}  // namespace
