// Controls without widgets: leaves are painted by their parent's widget, in order and clipped
// by their parent, and the window routes the mouse and the keys to them as to any control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiPoint;
using ui::UiRect;

using ui_test::MiddleOf;
using ui_test::PixelAt;

class WindowlessTest : public ui_test::BasicWindowTest {
 protected:
  WindowlessTest() : BasicWindowTest(L"windowless.xml") {}
  // The clicks each control raised, in order.
  void RecordClicks(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
      Find(name)->AttachClick([this](ui::EventArgs* e) {
        clicks_.push_back(e->pSender->GetName());
        return true;
      });
    }
  }

  std::vector<std::wstring> clicks_;
};

TEST_F(WindowlessTest, LeavesAndBoxesOwnNoWidgetAndTheRootPaintsThem) {
  for (const wchar_t* name : {L"under", L"over", L"wide", L"beside", L"first", L"status", L"stack", L"clipper",
                              L"strip", L"keys"}) {
    EXPECT_EQ(Find(name)->priv()->host, nullptr) << nbase::WideToUTF8(name);
  }
  for (const wchar_t* name : {L"root", L"edit"}) {
    EXPECT_NE(Find(name)->priv()->host, nullptr) << nbase::WideToUTF8(name);
  }
  // Later children lie above earlier ones: where "over" covers "under", "over" shows.
  const UiRect over = Find(L"over")->GetPos();
  const UiRect under = Find(L"under")->GetPos();
  ASSERT_TRUE(under.IsPointIn(MiddleOf(over)));
  EXPECT_EQ(PixelAt(window_, MiddleOf(over)), 0xff00ff00u);
  EXPECT_EQ(PixelAt(window_, UiPoint{under.left + 10, under.top + 10}), 0xff0000ffu);
}

// The mouse over two overlapping painted controls: only the upper one is hovered and pressed,
// and it alone paints its hot and pushed looks; hidden, it lets the lower one take the mouse.
TEST_F(WindowlessTest, HoverAndPressGoToTheUpperOfOverlappingControls) {
  RecordClicks({L"under", L"over"});
  ui::Control* over = Find(L"over");
  ui::Control* under = Find(L"under");
  const UiPoint both = MiddleOf(over->GetPos());
  const UiPoint only_under{under->GetPos().left + 10, under->GetPos().top + 10};
  struct Step {
    const char* what;
    UiPoint at;
    bool hide_over;
    const wchar_t* hovered;
    QRgb shown;
  };
  const Step steps[] = {
      {"over both", both, false, L"over", 0xff00c000},
      {"over the lower only", only_under, false, L"under", 0xff0000c0},
      {"back over both", both, false, L"over", 0xff00c000},
      {"the upper one hidden", both, true, L"under", 0xff0000c0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    over->SetVisible(!step.hide_over);
    window_->ArrangeNow();
    ui::testing::MoveMouseTo(window_, UiPoint{0, 199});
    ui::testing::MoveMouseTo(window_, step.at);
    ui::testing::ProcessEvents();
    ASSERT_NE(window_->GetHoverControl(), nullptr);
    EXPECT_EQ(window_->GetHoverControl()->GetName(), step.hovered);
    EXPECT_EQ(PixelAt(window_, step.at), step.shown);
    ui::Control* other = step.hovered == std::wstring(L"over") ? under : over;
    if (other->IsVisible()) EXPECT_EQ(other->GetState(), ui::kControlStateNormal);
  }

  over->SetVisible(true);
  window_->ArrangeNow();
  ui::testing::MoveMouseTo(window_, both);
  ui::testing::PressAt(window_, both);
  ui::testing::ProcessEvents();
  EXPECT_EQ(over->GetState(), ui::kControlStatePushed);
  EXPECT_EQ(under->GetState(), ui::kControlStateNormal);
  EXPECT_EQ(PixelAt(window_, both), 0xff008000u);
  ui::testing::ReleaseAt(window_, both);
  EXPECT_EQ(clicks_, std::vector<std::wstring>{L"over"});
}

// A press holds the mouse for the pressed control until the release: it hears the drag, no
// other control lights up under it, and only a release over it clicks it.
TEST_F(WindowlessTest, APressCapturesTheMouseDuringItsDrag) {
  RecordClicks({L"first", L"second"});
  ui::Control* first = Find(L"first");
  ui::Control* second = Find(L"second");
  std::vector<UiPoint> moves_heard;
  first->AttachEvent(ui::kEventMouseMove, [&moves_heard](ui::EventArgs* e) {
    moves_heard.push_back(e->ptMouse);
    return true;
  });
  const UiPoint on_first = MiddleOf(first->GetPos());
  const UiPoint on_second = MiddleOf(second->GetPos());

  struct Case {
    const char* what;
    std::vector<UiPoint> drag;
    std::vector<std::wstring> clicks;
  };
  const Case cases[] = {
      {"released over another control", {on_second}, {}},
      {"dragged out and back", {on_second, on_first}, {L"first"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks_.clear();
    moves_heard.clear();
    ui::testing::MoveMouseTo(window_, on_first);
    ui::testing::PressAt(window_, on_first);
    moves_heard.clear();
    for (const UiPoint& pt : c.drag) {
      ui::testing::DragTo(window_, pt);
      if (!first->GetPos().IsPointIn(pt)) {
        EXPECT_EQ(window_->GetHoverControl(), nullptr);
        EXPECT_EQ(second->GetState(), ui::kControlStateNormal) << "lit up under a drag";
        EXPECT_EQ(first->GetState(), ui::kControlStatePushed);
      }
    }
    ASSERT_EQ(moves_heard.size(), c.drag.size());
    for (size_t i = 0; i < c.drag.size(); ++i) EXPECT_EQ(moves_heard[i].x, c.drag[i].x);
    ui::testing::ReleaseAt(window_, c.drag.back());
    EXPECT_EQ(clicks_, c.clicks);
    // Released, the hover is what lies under the mouse again.
    ASSERT_NE(window_->GetHoverControl(), nullptr);
    EXPECT_TRUE(window_->GetHoverControl()->GetPos().IsPointIn(c.drag.back()));
  }
}

// The part of a control its parent does not show is neither painted nor hit: the control
// beside the parent takes the mouse and shows there.
TEST_F(WindowlessTest, WhatTheParentClipsIsNeitherPaintedNorHit) {
  RecordClicks({L"wide", L"beside"});
  const UiRect clipper = Find(L"clipper")->GetPos();
  const UiRect wide = Find(L"wide")->GetPos();
  ASSERT_GT(wide.right, clipper.right) << "the skin must give the child more than its parent";
  const UiPoint clipped{clipper.right + 20, (wide.top + wide.bottom) / 2};
  const UiPoint shown{clipper.left + 20, clipped.y};
  EXPECT_EQ(PixelAt(window_, shown), 0xffffff00u);
  EXPECT_EQ(PixelAt(window_, clipped), 0xff00ffffu);
  ui::testing::ClickAt(window_, clipped);
  ui::testing::ClickAt(window_, shown);
  EXPECT_EQ(clicks_, (std::vector<std::wstring>{L"beside", L"wide"}));
}

// A painted control that changes its look repaints its own rectangle, not its parent's.
TEST_F(WindowlessTest, AnUpdateRepaintsOnlyTheControlsRectangle) {
  auto* status = dynamic_cast<ui::Label*>(Find(L"status"));
  ui::Control* second = Find(L"second");
  ui::Control* over = Find(L"over");
  ASSERT_NE(status, nullptr);
  ui_test::PaintedArea painted(window_);
  struct Case {
    const char* what;
    ui::Control* control;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"text", status, [status] { status->SetText(L"新的状态"); }},
      {"enabled", second, [second] { second->SetEnabled(false); }},
      {"state colour", over, [over] { over->SetStateColor(ui::kControlStateNormal, L"#FF123456"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::testing::ProcessEvents();
    painted.Reset();
    c.change();
    ui::testing::ProcessEvents();
    const UiRect& pos = c.control->GetPos();
    EXPECT_EQ(painted.region(), QRegion(pos.left, pos.top, pos.GetWidth(), pos.GetHeight()));
  }
  EXPECT_EQ(PixelAt(window_, MiddleOf(over->GetPos())), 0xff123456u);
}

// Tab moves the focus from a native edit to painted buttons and back (the program's handlers
// pass it on): keys then reach the focused control alone, and the edit types again once it
// has the focus back.
TEST_F(WindowlessTest, TabFocusCrossesANativeEditAndPaintedButtons) {
  auto* edit = dynamic_cast<ui::RichEdit*>(Find(L"edit"));
  ui::Control* first = Find(L"first");
  ui::Control* second = Find(L"second");
  ASSERT_NE(edit, nullptr);
  std::vector<std::wstring> keys_heard;
  edit->AttachTab([first](ui::EventArgs*) {
    first->SetFocus();
    return true;
  });
  for (const auto& link : {std::pair<ui::Control*, ui::Control*>{first, second}, {second, edit}}) {
    ui::Control* from = link.first;
    ui::Control* to = link.second;
    from->AttachEvent(ui::kEventKeyDown, [from, to, &keys_heard](ui::EventArgs* e) {
      keys_heard.push_back(from->GetName() + L":" + std::wstring(1, e->chKey));
      if (e->wParam == ui::VK_TAB) to->SetFocus();
      return true;
    });
  }
  QWidget* top = ui::internal::WindowClientWidget(window_);
  // A key as the window system gives it: to the widget with Qt's focus in the window.
  auto press = [top](Qt::Key key, const QString& text) {
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
  };

  ui::testing::ClickControl(edit);
  ASSERT_TRUE(edit->IsFocused());
  press(Qt::Key_A, QStringLiteral("a"));
  press(Qt::Key_Tab, QString());
  EXPECT_TRUE(first->IsFocused());
  press(Qt::Key_B, QStringLiteral("b"));
  press(Qt::Key_Tab, QString());
  EXPECT_TRUE(second->IsFocused());
  press(Qt::Key_Tab, QString());
  EXPECT_TRUE(edit->IsFocused());
  press(Qt::Key_C, QStringLiteral("c"));
  EXPECT_EQ(edit->GetText(), L"ac");
  EXPECT_EQ(keys_heard, (std::vector<std::wstring>{L"first:B", L"first:\t", L"second:\t"}));
}

}  // namespace
