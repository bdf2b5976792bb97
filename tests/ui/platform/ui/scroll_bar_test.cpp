// The scroll bar of a list follows the list's position: scrolled to its end, the bar's value is
// its maximum and its style places the thumb at the bottom of the track, with lazy rows and
// without, after more rows and EndDown again, and after a scroll back up. (In the Fusion look
// the empty track above the thumb is the darker grey and the thumb the lighter gradient.)
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace scroll_bar_test {

// Where the bar's style draws the thumb and its track, in the bar's own coordinates.
std::pair<QRect, QRect> ThumbAndTrack(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  QStyle* style = bar->style();
  return {style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar),
          style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar)};
}

class ScrollBarTest : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"scroll_lists.xml", &record_);
    ASSERT_NE(window_, nullptr);
    list_ = dynamic_cast<ui::ListBox*>(window_->FindControl(GetParam()));
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
  }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      auto* row = new ui::Box;
      row->SetFixedHeight(20, false, false);
      list_->Add(row);
    }
  }
  QScrollBar* Bar() { return ui::internal::DirectChild<QScrollBar>(list_->host()); }
  // The bar shows the list's position; at the end, its thumb reaches the track's bottom.
  void ExpectBarAt(int y) {
    QScrollBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(list_->GetScrollPos().cy, y);
    EXPECT_EQ(bar->maximum(), list_->GetScrollRange().cy);
    EXPECT_EQ(bar->value(), y);
    EXPECT_EQ(bar->sliderPosition(), y);
    auto [thumb, track] = ThumbAndTrack(bar);
    if (y == list_->GetScrollRange().cy) {
      EXPECT_EQ(thumb.bottom(), track.bottom());
    }
    if (y == 0) {
      EXPECT_EQ(thumb.top(), track.top());
    }
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  ui::ListBox* list_ = nullptr;
};

TEST_P(ScrollBarTest, ThumbFollowsTheListToItsEndAndBack) {
  // 200 high, rows of 20 with a margin of 2.
  AddRows(30);
  list_->EndDown();
  ASSERT_TRUE(list_->IsAtEnd());
  ASSERT_EQ(list_->GetScrollRange().cy, 30 * 22 - 2 - 200);
  ExpectBarAt(list_->GetScrollRange().cy);

  // More rows, laid out by the window first the way a message list drains them, then the end.
  AddRows(20);
  window_->ArrangeNow();
  list_->EndDown(false, true);
  ASSERT_EQ(list_->GetScrollRange().cy, 50 * 22 - 2 - 200);
  ExpectBarAt(list_->GetScrollRange().cy);

  AddRows(5);
  list_->EndDown();
  ExpectBarAt(list_->GetScrollRange().cy);

  list_->SetScrollPosY(100);
  ExpectBarAt(100);
  list_->HomeUp();
  ExpectBarAt(0);
  list_->EndDown();
  ExpectBarAt(list_->GetScrollRange().cy);
}

// Rows added to a long list kept at its end leave its thumb where it is (at its shortest, at
// the bottom): the bar does not paint again for them. A scroll that moves the thumb does.
TEST_P(ScrollBarTest, PaintsOnlyWhenItsThumbMoves) {
  AddRows(300);
  list_->EndDown();
  QScrollBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  bar->installEventFilter(&counter);
  ui::testing::ProcessEvents();
  const QRect thumb = ThumbAndTrack(bar).first;
  counter.paints = 0;
  for (int i = 0; i < 10; ++i) {
    AddRows(1);
    window_->ArrangeNow();
    list_->EndDown(false, true);
    ui::testing::ProcessEvents();
  }
  ASSERT_EQ(ThumbAndTrack(bar).first, thumb);
  EXPECT_EQ(counter.paints, 0);

  list_->SetScrollPosY(list_->GetScrollRange().cy / 2);
  EXPECT_TRUE(ui::testing::WaitFor([&] { return counter.paints > 0; }, std::chrono::seconds(5)));
  ExpectBarAt(list_->GetScrollRange().cy / 2);
}

INSTANTIATE_TEST_SUITE_P(Lists, ScrollBarTest, ::testing::Values(L"lazy", L"plain"));

// Rows wider than the room beside the bar (a plain list places them at their own width) reach
// under it; the bar stays above them, rows added after it showed included.
class WideRowsTest : public ScrollBarTest {};

TEST_P(WideRowsTest, TheBarStaysAboveRowsThatCameAfterIt) {
  auto add_wide_rows = [&](int count) {
    for (int i = 0; i < count; ++i) {
      auto* row = new ui::Box;
      row->SetFixedHeight(20, false, false);
      row->SetFixedWidth(300, false, false);
      list_->Add(row);
    }
  };
  add_wide_rows(30);
  list_->EndDown();
  QScrollBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  const QPoint under_bar = bar->geometry().center();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    add_wide_rows(10);
    list_->EndDown();
    // A shown row reaches under the bar's middle...
    const ui::UiPoint at{list_->GetPos().left + under_bar.x(), list_->GetPos().top + under_bar.y()};
    const auto& rows = list_->GetItems();
    auto under = std::find_if(rows.begin(), rows.end(), [&](ui::Control* row) {
      return row->host()->isVisible() && row->GetPos().IsPointIn(at);
    });
    ASSERT_NE(under, rows.end());
    // ...and the bar is what is there.
    EXPECT_EQ(list_->host()->childAt(under_bar), bar);
  }
}

INSTANTIATE_TEST_SUITE_P(PlainList, WideRowsTest, ::testing::Values(L"plain"));

}  // namespace scroll_bar_test
