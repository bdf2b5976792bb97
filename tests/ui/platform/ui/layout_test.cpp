// Layout of boxes: fixed, stretch (-1) and auto (-2) lengths, margins, padding, child margins,
// min/max, alignment, floating children and grids.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <map>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiRect;

TEST(LayoutTest, BoxesPlaceTheirChildren) {
  ui_test::TestWindow::Record record;
  ui_test::TestWindow* window = ui_test::OpenBasicWindow(L"layout.xml", &record);
  ASSERT_NE(window, nullptr);
  struct Case {
    const wchar_t* name;
    UiRect pos;
  };
  const Case cases[] = {
      {L"line", {10, 10, 290, 60}},
      {L"fixed", {15, 10, 55, 60}},           // width 40 inside its 5-pixel side margins
      {L"stretch1", {70, 10, 160, 60}},       // shares the rest with stretch2
      {L"stretch2", {170, 10, 200, 60}},      // held at its maximum width
      {L"centered", {210, 25, 230, 45}},      // vertically centred in the line
      {L"auto_box", {240, 65, 290, 83}},      // as large as its children, right-aligned
      {L"tail", {10, 88, 290, 98}},           // stretch height takes what is left
      {L"plain", {10, 103, 290, 143}},
      {L"floating", {17, 106, 27, 116}},      // placed by its margin
      {L"bottom_right", {282, 135, 290, 143}},
      {L"tiles", {10, 148, 290, 190}},        // auto height: two rows of 20 and a margin of 2
  };
  for (const Case& c : cases) {
    ui::Control* control = window->FindControl(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetPos(), c.pos) << c.name;
  }
  auto* tiles = dynamic_cast<ui::Box*>(window->FindControl(L"tiles"));
  ASSERT_EQ(tiles->GetCount(), 4u);
  EXPECT_EQ(tiles->GetItemAt(2)->GetPos(), (UiRect{114, 148, 164, 168}));
  EXPECT_EQ(tiles->GetItemAt(3)->GetPos(), (UiRect{10, 170, 60, 190}));

  // Hiding a child gives its room to the stretch child on the next layout.
  window->FindControl(L"plain")->SetVisible(false);
  window->ArrangeNow();
  EXPECT_EQ(window->FindControl(L"tail")->GetPos(), (UiRect{10, 88, 290, 143}));
  window->DestroyWindow();
}

TEST(LayoutTest, SpecialLengthsAndDpiScaling) {
  ui::Control control;
  control.SetFixedWidth(ui::DUI_LENGTH_AUTO);
  EXPECT_EQ(control.GetFixedWidth(), -2);
  control.SetFixedWidth(-3);  // not a length: ignored
  EXPECT_EQ(control.GetFixedWidth(), -2);

  ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  const ui::UINT scale = dpi->GetScale();
  const bool adapt = dpi->IsAdaptDPI();
  dpi->SetAdaptDPI(true);
  dpi->SetScale(150);
  EXPECT_EQ(dpi->ScaleInt(10), 15);
  control.SetFixedHeight(20);
  EXPECT_EQ(control.GetFixedHeight(), 30);
  control.SetFixedHeight(20, true, false);
  EXPECT_EQ(control.GetFixedHeight(), 20);
  control.SetFixedHeight(ui::DUI_LENGTH_STRETCH);  // special lengths are never scaled
  EXPECT_EQ(control.GetFixedHeight(), -1);
  dpi->SetAdaptDPI(false);
  EXPECT_EQ(dpi->ScaleInt(10), 10);
  dpi->SetScale(scale);
  dpi->SetAdaptDPI(adapt);
}

TEST(LayoutTest, AutoSizedLabelFollowsItsText) {
  ui::Label label;
  label.SetText(L"中文");
  ui::UiSize short_size = label.EstimateSize(ui::UiSize{500, 500});
  label.SetText(L"中文中文中文中文");
  ui::UiSize long_size = label.EstimateSize(ui::UiSize{500, 500});
  EXPECT_GT(short_size.cx, 0);
  EXPECT_GT(long_size.cx, short_size.cx);
  EXPECT_EQ(long_size.cy, short_size.cy);
  label.SetTextPadding(ui::UiRect{3, 2, 3, 2}, false);
  EXPECT_EQ(label.EstimateSize(ui::UiSize{500, 500}).cx, long_size.cx + 6);
}

// A label keeps its measure between passes, and measures again when what the measure depends
// on changes: its text, its font, whether it wraps and the width it wraps at.
TEST(LayoutTest, AutoSizedLabelMeasuresAgainWhenItsMeasureWouldChange) {
  ui::Label label;
  label.SetFont(L"system_12");
  label.SetSingleLine(false);
  label.SetText(L"中文中文中文中文中文中文");
  const ui::UiSize wide = label.EstimateSize(ui::UiSize{500, 500});
  const ui::UiSize narrow = label.EstimateSize(ui::UiSize{60, 500});
  EXPECT_GT(narrow.cy, wide.cy);
  EXPECT_LE(narrow.cx, 60);
  EXPECT_EQ(label.EstimateSize(ui::UiSize{500, 500}).cx, wide.cx);
  label.SetFont(L"system_18");
  const ui::UiSize larger = label.EstimateSize(ui::UiSize{500, 500});
  EXPECT_GT(larger.cx, wide.cx);
  EXPECT_GT(larger.cy, wide.cy);
  label.SetText(L"中文");
  const ui::UiSize shorter = label.EstimateSize(ui::UiSize{500, 500});
  EXPECT_LT(shorter.cx, larger.cx);
  label.SetText(L"中文中文中文中文中文中文");
  label.SetSingleLine(true);
  // On one line it wraps at no width it is offered.
  EXPECT_EQ(label.EstimateSize(ui::UiSize{60, 500}).cy, shorter.cy);
}

// A layout pass places every control again; only those it moved, resized, showed or that
// changed their look are painted again after it.
TEST(LayoutTest, ALayoutPassRepaintsOnlyWhatItChanged) {
  ui_test::TestWindow::Record record;
  ui_test::TestWindow* window = ui_test::OpenBasicWindow(L"basic_window.xml", &record);
  ASSERT_NE(window, nullptr);
  window->ArrangeNow();
  ui::testing::ProcessEvents();
  ui::Control* ok = window->FindControl(L"btn_ok");
  ui::Control* filler = window->FindControl(L"filler");
  ui::Control* title = window->FindControl(L"title");
  ui::Control* check = window->FindControl(L"remember");
  ASSERT_TRUE(ok && filler && title && check);
  // Painted by their parents' widgets: what is painted is seen in the window's coordinates.
  ui_test::PaintedArea painted(window);

  window->ArrangeNow();
  ui::testing::ProcessEvents();
  for (ui::Control* control : {ok, filler, title, check}) {
    EXPECT_FALSE(painted.Touches(control->GetPos())) << nbase::WideToUTF8(control->GetName());
  }

  // The first button grows: it and the filler it pushes over are painted, the rest not.
  painted.Reset();
  ok->SetFixedWidth(100);
  window->ArrangeNow();
  ui::testing::ProcessEvents();
  EXPECT_TRUE(painted.Touches(ok->GetPos()));
  EXPECT_TRUE(painted.Touches(filler->GetPos()));
  EXPECT_FALSE(painted.Touches(title->GetPos()));

  // A control whose look changes in place is painted without any layout pass.
  painted.Reset();
  check->SetEnabled(false);
  ui::testing::ProcessEvents();
  EXPECT_TRUE(painted.Touches(check->GetPos()));
  EXPECT_FALSE(painted.Touches(ok->GetPos()));
  window->DestroyWindow();
}

}  // namespace
