// Native widgets inside boxes with round corners: a widget held by widgetless boxes shows only
// inside the rounded shapes of those boxes, as the controls painted beside it do.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiPoint;
using ui::UiRect;

constexpr QRgb kUnderBoxes = 0xffffffff;  // the root's white
constexpr QRgb kBoxLook = 0xff000080;     // the boxes' own navy
constexpr QRgb kEditLook = 0xff00ff00;    // the edits' green

using ui_test::MiddleOf;

class RoundCornerWidgetsTest : public ui_test::BasicWindowTest {
 protected:
  RoundCornerWidgetsTest() : BasicWindowTest(L"round_widgets.xml") {}
  QRgb PixelAt(const UiPoint& pt) { return ui_test::PixelAt(window_, pt); }
  // Whether the window, as Qt keeps it on the screen, comes to show `colour` at `pt`.
  ::testing::AssertionResult ShownBecomes(const UiPoint& pt, QRgb colour) {
    QRgb shown = 0;
    if (ui::testing::WaitFor([&] { return (shown = ui_test::ShownPicture(window_).pixel(pt.x, pt.y) | 0xff000000) == colour; },
                             std::chrono::seconds(2))) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "shows #" << QString::number(shown, 16).toStdString() << " at " << pt.x << ","
                                         << pt.y;
  }
  QWidget* WidgetOf(const wchar_t* name) { return Find(name)->priv()->host.data(); }
};

// An edit filling a round box shows the box's corners cut away, what lies under the box showing
// there; once no corner reaches the edit (the corners gone, or the edit away from them) it
// carries no mask, and it is cut again when a corner reaches it. The window shows each change,
// not only a fresh paint of it.
TEST_F(RoundCornerWidgetsTest, AnEditFillingARoundBoxIsCutToItsCorners) {
  ui::Control* box = Find(L"single");
  ui::Control* input = Find(L"input");
  ASSERT_NE(WidgetOf(L"input"), nullptr);
  ASSERT_EQ(box->priv()->host, nullptr) << "the box is painted by the root";
  const UiRect rc = box->GetPos();
  const UiPoint corner{rc.left + 2, rc.top + 2};
  const UiPoint far_corner{rc.right - 3, rc.bottom - 3};
  EXPECT_EQ(PixelAt(corner), kUnderBoxes);
  EXPECT_EQ(PixelAt(far_corner), kUnderBoxes);
  EXPECT_EQ(PixelAt(MiddleOf(rc)), kEditLook);
  EXPECT_FALSE(WidgetOf(L"input")->mask().isEmpty());

  struct Change {
    const char* what;
    std::function<void()> away;
    QRgb corner_away;  // what the box's corner shows meanwhile
    std::function<void()> back;
  };
  const Change changes[] = {
      {"the corners set to none", [&] { box->SetBorderRound(ui::UiSize{0, 0}, false); }, kEditLook,
       [&] { box->SetBorderRound(ui::UiSize{40, 40}, false); }},
      {"the edit moved off the corners", [&] { input->SetMargin(UiRect{20, 20, 20, 20}, false); }, kUnderBoxes,
       [&] { input->SetMargin(UiRect{}, false); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Left to the window, as in the program: a change of corners lays nothing out again.
    change.away();
    ui::testing::ProcessEvents();
    EXPECT_TRUE(WidgetOf(L"input")->mask().isEmpty());
    EXPECT_EQ(PixelAt(MiddleOf(rc)), kEditLook);
    EXPECT_TRUE(ShownBecomes(corner, change.corner_away));
    change.back();
    ui::testing::ProcessEvents();
    EXPECT_FALSE(WidgetOf(L"input")->mask().isEmpty());
    EXPECT_EQ(PixelAt(corner), kUnderBoxes);
    EXPECT_EQ(PixelAt(far_corner), kUnderBoxes);
    EXPECT_TRUE(ShownBecomes(corner, kUnderBoxes));
  }
}

// The edit's edge is the edge a painted control filling the same box gets, pixel for pixel.
TEST_F(RoundCornerWidgetsTest, AnEditsEdgeIsThatOfAPaintedControl) {
  const UiRect native = Find(L"single")->GetPos();
  const UiRect painted = Find(L"twin")->GetPos();
  ASSERT_EQ(native.GetWidth(), painted.GetWidth());
  ASSERT_EQ(native.GetHeight(), painted.GetHeight());
  ASSERT_EQ(Find(L"painted")->priv()->host, nullptr);
  window_->KillFocus();  // no caret in the edit
  ui::testing::ProcessEvents();
  const QImage shown = ui::internal::WindowClientWidget(window_)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < native.GetHeight(); ++y) {
    for (int x = 0; x < native.GetWidth(); ++x) {
      if (shown.pixel(native.left + x, native.top + y) != shown.pixel(painted.left + x, painted.top + y)) {
        if (++differing <= 5) ADD_FAILURE() << "differs at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// Nested round boxes cut the edit to the intersection of their shapes: where the outer box's
// larger corner passes inside the inner one's, the root shows; where the inner box's corner
// lies inside the outer box, the outer box's look shows.
TEST_F(RoundCornerWidgetsTest, NestedRoundBoxesCutToTheirIntersection) {
  const UiRect outer = Find(L"outer")->GetPos();
  const UiRect inner = Find(L"inner")->GetPos();
  ASSERT_EQ(inner.right, outer.right);
  ASSERT_EQ(inner.top, outer.top);
  struct Probe {
    const char* what;
    UiPoint at;
    QRgb shown;
  };
  const Probe probes[] = {
      {"cut by the outer corner only", UiPoint{outer.right - 6, outer.top + 6}, kUnderBoxes},
      {"cut by the inner corner only", UiPoint{inner.left + 1, inner.bottom - 1}, kBoxLook},
      {"inside both", MiddleOf(inner), kEditLook},
      {"the inner box's straight edge", UiPoint{inner.left + 1, MiddleOf(inner).y}, kEditLook},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(PixelAt(probe.at), probe.shown) << probe.what;
  }
}

// A round box with a widget of its own (one lying over its siblings, a list) has Qt cut the
// widgets in it, rows included, to its mask.
TEST_F(RoundCornerWidgetsTest, ABoxWithItsOwnWidgetCutsTheWidgetsItHolds) {
  for (const wchar_t* name : {L"raised", L"list"}) {
    SCOPED_TRACE(nbase::WideToUTF8(name));
    ui::Control* box = Find(name);
    ASSERT_NE(box->priv()->host, nullptr);
    const UiRect rc = box->GetPos();
    EXPECT_EQ(PixelAt(UiPoint{rc.left + 2, rc.top + 2}), kUnderBoxes);
    EXPECT_EQ(PixelAt(UiPoint{rc.right - 3, rc.bottom - 3}), kUnderBoxes);
    EXPECT_EQ(PixelAt(MiddleOf(rc)), kEditLook);
  }
}

}  // namespace
