// A list of made rows on a box of one colour scrolls by moving what is painted: a scroll of a
// few pixels paints only the band it uncovers, and the window then shows what painting it all
// again shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <string>

#include "platform/ui/controls/label.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

constexpr int kTextRowHeight = 20;

class TextRowFactory : public ui::RowFactory {
 public:
  size_t GetRowCount() const override { return 1000; }
  int GetRowHeight() const override { return kTextRowHeight; }
  ui::Control* MakeRow() override { return new ui::ListContainerElement(); }
  void FillRow(ui::Control* row, size_t index) override {
    auto* element = dynamic_cast<ui::ListContainerElement*>(row);
    element->SetText(L"row " + std::to_wstring(index));
    element->SetBkColor(index % 2 ? L"#FFE0E8F0" : L"#FFF8E0D0");
  }
};

class PixelScrollTest : public ui_test::BasicWindowTest {
 protected:
  PixelScrollTest() : BasicWindowTest(L"made_list_opaque.xml") {}
  void SetUp() override {
    BasicWindowTest::SetUp();
    list_ = dynamic_cast<ui::ListBox*>(Find(L"rows"));
    ASSERT_NE(list_, nullptr);
    list_->SetRowFactory(std::make_unique<TextRowFactory>());
    window_->ArrangeNow();
    ui_test::SettlePaint(window_);
  }

  ui::ListBox* list_ = nullptr;
};

TEST_F(PixelScrollTest, AScrollOfAFewPixelsPaintsOnlyTheBandItUncovers) {
  const ui::UiRect view = list_->GetPos();
  const QRect rows(view.left, view.top, view.GetWidth() - 16, view.GetHeight());  // left of the bar and then some
  for (int step : {5, -3, 7}) {
    SCOPED_TRACE(step);
    ui_test::PaintedArea painted(window_);
    list_->SetScrollPosY(list_->GetScrollPos().cy + step);
    ASSERT_TRUE(ui::testing::WaitFor([&] { return painted.Touches(view); }));
    QCoreApplication::processEvents();
    const QRegion in_rows = painted.region() & rows;
    const QRect band = step > 0 ? QRect(rows.left(), rows.bottom() - step + 1, rows.width(), step)
                                : QRect(rows.left(), rows.top(), rows.width(), -step);
    EXPECT_TRUE((in_rows - band).isEmpty()) << "painted beyond the band: " << (in_rows - band).boundingRect().height();
    EXPECT_TRUE((QRegion(band) - in_rows).isEmpty()) << "the band painted";
  }
}

TEST_F(PixelScrollTest, ThePictureAfterScrollingIsWhatPaintingItAllShows) {
  for (int to : {5, 12, 31, 250, 247}) {
    SCOPED_TRACE(to);
    list_->SetScrollPosY(to);
    ui_test::SettlePaint(window_);
    const QImage moved = ui_test::ShownPicture(window_);
    // The window painted all over again, afresh.
    const QImage full = ui_test::RepaintedPicture(window_);
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(moved, full);
  }
}

}  // namespace
