// A list of lazy rows whose backdrop is one opaque colour (its own, or an ancestor's with nothing
// painted between) moves its painted pixels when its rows move: a row of any height added at
// the end and scrolled to paints only its band. On any other backdrop it paints its view
// again. Either way the window then shows what painting it all again shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/list_backdrops.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

constexpr int kChildMargin = 2;  // lazy_list_backdrop.xml

class LazyPixelScrollTest : public ui_test::BackdropListTest {
 protected:
  LazyPixelScrollTest() : BackdropListTest(L"lazy_list_backdrop.xml") {}
  void SetUp() override {
    BackdropListTest::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 30; ++i) AddRow(18 + (i * 7) % 30, i);
    list_->EndDown(true, false);
    Settle();
  }
  // A row `height` high of its own colour, with a label on it.
  ui::Control* AddRow(int height, int n) {
    auto* row = new ui::Box();
    row->SetFixedHeight(height, false, false);
    row->SetBkColor(n % 2 ? L"#FFD0E0F0" : L"#FFF8E0D0");
    auto* label = new ui::Label();
    label->SetText(L"row " + std::to_wstring(n));
    row->Add(label);
    list_->Add(row);
    return row;
  }
  // What the window shows in the gaps between the rows in view, top to bottom.
  std::vector<QRgb> GapColours() const {
    const QImage shown = Shown();
    const QWidget* client = ui::internal::WindowClientWidget(window_);
    const QRect rows = RowsArea();
    std::vector<QRgb> gaps;
    for (size_t i = 0; i + 1 < list_->GetCount(); ++i) {
      const ui::UiRect above = list_->GetItemAt(i)->GetPos();
      const ui::UiRect below = list_->GetItemAt(i + 1)->GetPos();
      if (above.IsEmpty() || below.IsEmpty() || above.top < rows.top() || below.bottom > rows.bottom()) continue;
      if (below.top <= above.bottom) continue;
      const QPoint at = client->mapTo(client->window(), QPoint(rows.left() + 4, above.bottom));
      gaps.push_back(shown.pixel(at) | 0xFF000000u);
    }
    return gaps;
  }
};

// The band a list at its end uncovers for a new last row `height` high (and the gap above it).
QRect EndBand(const QRect& rows, int height) {
  const int band = height + kChildMargin;
  return QRect(rows.left(), rows.bottom() - band + 1, rows.width(), band);
}

TEST_P(LazyPixelScrollTest, ARowOfAnyHeightAddedAtTheEndPaintsItsBandWhereTheBackdropIsOneColour) {
  // Followed as the program follows a list's end: scrolled after a pass, or by the pass itself
  // while the oldest row leaves the list.
  for (bool by_the_pass : {false, true}) {
    for (int height : {19, 4, 57, 33}) {
      SCOPED_TRACE(testing::Message() << "height " << height << (by_the_pass ? ", by the pass" : ", scrolled"));
      ASSERT_TRUE(list_->IsAtEnd());
      ui_test::PaintedArea painted(window_);
      AddRow(height, height);
      if (by_the_pass) {
        list_->RemoveAt(0);
        list_->EndDownAtNextArrange();
        window_->ArrangeNow();
      } else {
        list_->EndDown(true, false);
      }
      const QRegion in_rows = PaintedRows(painted);
      const QRect band = EndBand(RowsArea(), height);
      EXPECT_TRUE((QRegion(band) - in_rows).isEmpty()) << "the band painted";
      if (GetParam().moves) {
        EXPECT_TRUE((in_rows - band).isEmpty()) << "painted beyond the band: " << (in_rows - band).boundingRect().height();
      } else {
        // The rows that moved painted again where they are now.
        EXPECT_FALSE((in_rows - band).isEmpty()) << "only the band painted";
      }
      ExpectShownAsRepainted();
    }
  }
}

TEST_P(LazyPixelScrollTest, ScrollingShowsWhatPaintingItAllShows) {
  const int end = list_->GetScrollPos().cy;
  for (int to : {end - 5, end - 12, end - 31, end - 260, end - 257, end}) {
    SCOPED_TRACE(to);
    list_->SetScrollPosY(to);
    Settle();
    ExpectShownAsRepainted();
  }
}

TEST_P(LazyPixelScrollTest, ARowRepaintedButNotYetPaintedWhenItMovesShowsItsNewLook) {
  // The last row but one changes colour; before that is painted the list scrolls up.
  ui::Control* row = list_->GetItemAt(list_->GetCount() - 2);
  row->SetBkColor(L"#FF30A040");
  list_->SetScrollPosY(list_->GetScrollPos().cy - 9);
  Settle();
  ExpectShownAsRepainted();
}

TEST_P(LazyPixelScrollTest, TheListsOwnLookChangedShows) {
  // Each change shows from the repaint it asks for on, and after a scroll: in the gaps between
  // the rows the list's look, never the colour it was of before the change.
  const std::wstring picture = GradientPicture();
  struct Change {
    const char* what;
    std::function<void()> apply;
    std::optional<QRgb> gaps;  // the colour of every gap, when one
  };
  const Change changes[] = {
      {"opaque colour", [&] { list_->SetBkColor(L"#FF203040"); }, qRgb(0x20, 0x30, 0x40)},
      {"translucent colour", [&] { list_->SetBkColor(L"#80FFFFFF"); }, std::nullopt},
      {"no colour", [&] { list_->SetBkColor(L""); }, std::nullopt},
      {"opaque colour again", [&] { list_->SetBkColor(L"#FF102050"); }, qRgb(0x10, 0x20, 0x50)},
      {"picture over it", [&] { list_->SetBkImage(picture); }, std::nullopt},
      {"picture taken off", [&] { list_->SetBkImage(L""); }, qRgb(0x10, 0x20, 0x50)},
      {"the state's colour over it", [&] { list_->SetStateColor(ui::kControlStateNormal, L"#FF308030"); },
       qRgb(0x30, 0x80, 0x30)},
      {"the state's colour taken off", [&] { list_->SetStateColor(ui::kControlStateNormal, L""); },
       qRgb(0x10, 0x20, 0x50)},
      {"a new colour under the picture", [&] {
         list_->SetBkImage(picture);
         list_->SetBkColor(L"#FF203040");
       }, std::nullopt},
  };
  std::optional<QRgb> before;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    EXPECT_TRUE(ui::testing::WaitFor([&] { return Shown() == Repainted(); }));
    for (int scroll : {0, -7}) {
      SCOPED_TRACE(scroll);
      if (scroll) {
        list_->SetScrollPosY(list_->GetScrollPos().cy + scroll);
        Settle();
        ExpectShownAsRepainted();
      }
      const std::vector<QRgb> gaps = GapColours();
      ASSERT_GE(gaps.size(), 3u);
      for (QRgb gap : gaps) {
        if (change.gaps) EXPECT_EQ(gap, *change.gaps) << std::hex << gap;
        if (before && !change.gaps) EXPECT_NE(gap, *before) << "the colour before shows";
      }
      if (change.what == std::string("picture over it")) {
        EXPECT_NE(gaps.front(), gaps.back()) << "the picture shows";
      }
    }
    before = change.gaps;
  }
}

INSTANTIATE_TEST_SUITE_P(Backdrops, LazyPixelScrollTest, ui_test::EveryBackdrop());

}  // namespace
