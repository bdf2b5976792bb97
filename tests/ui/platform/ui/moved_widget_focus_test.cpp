// A native widget inside widgetless boxes that move, a row of a list kept at its end or a box
// its parent's layout places elsewhere, stays shown and keeps the keyboard focus however far
// the move goes; it hides only where its boxes no longer show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

// Counts the times Qt hides a widget.
struct HideCount : QObject {
  int hides = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    return false;
  }
};

bool HoldsQtFocus(QWidget* widget) {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == widget || widget->isAncestorOf(focus));
}

class MovedWidgetFocusTest : public ::testing::Test {
 protected:
  void Open(const std::wstring& skin) {
    window_ = ui_test::OpenBasicWindow(skin, &record_);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
  }
  // Focuses `edit` and waits (bounded) until Qt's focus is inside its widget.
  void Focus(ui::RichEdit* edit) {
    edit->SetFocus();
    QWidget* widget = edit->host();
    ASSERT_TRUE(ui::testing::WaitFor([&] { return HoldsQtFocus(widget); }));
    ASSERT_TRUE(edit->IsFocused());
  }
  // The move kept `edit` shown in its place and focused, never hidden on the way.
  void ExpectKept(ui::RichEdit* edit, const HideCount& log) {
    QWidget* widget = edit->host();
    EXPECT_EQ(log.hides, 0);
    EXPECT_TRUE(widget->isVisible());
    const ui::UiRect& pos = edit->GetPos();
    EXPECT_EQ(widget->geometry().size(), QSize(pos.GetWidth(), pos.GetHeight()));
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_TRUE(HoldsQtFocus(widget));
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
};

// Rows of 20 px, each a box holding an edit; the edit of the row before last is focused and a
// row `added` px tall comes in with the list kept at its end: the rows move up by it and its
// margin, near (their old and new places overlap) or far.
TEST_F(MovedWidgetFocusTest, AnEditInARowMovedByTheListKeepsItsFocusAndHidesOnlyOutOfView) {
  struct Case {
    int added;
    bool stays_in_view;
  };
  for (const Case c : {Case{5, true}, Case{17, true}, Case{30, true}, Case{90, true}, Case{400, false}}) {
    SCOPED_TRACE(c.added);
    Open(L"lazy_list.xml");
    auto* list = dynamic_cast<ui::ListBox*>(window_->FindControl(L"rows"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsLazyRows());
    auto add_row = [&](int height) {
      auto* row = new ui::VBox();
      row->SetFixedHeight(height, false, false);
      auto* edit = new ui::RichEdit();
      edit->SetFixedHeight(std::min(height, 20), false, false);
      edit->SetText(L"selected text");
      row->Add(edit);
      list->Add(row);
      return edit;
    };
    ui::RichEdit* focused = nullptr;
    for (int i = 0; i < 30; ++i) {
      ui::RichEdit* edit = add_row(20);
      if (i == 28) focused = edit;
    }
    list->EndDownAtNextArrange();
    window_->ArrangeNow();
    ASSERT_TRUE(list->IsAtEnd());
    Focus(focused);
    if (HasFatalFailure()) return;
    HideCount log;
    focused->host()->installEventFilter(&log);
    const int top_before = focused->GetPos().top;

    add_row(c.added);
    list->EndDownAtNextArrange();
    window_->ArrangeNow();
    ui::testing::ProcessEvents();
    ASSERT_TRUE(list->IsAtEnd());
    if (c.stays_in_view) {
      ASSERT_EQ(focused->GetPos().top, top_before - c.added - 2);
      ExpectKept(focused, log);
    } else {
      EXPECT_TRUE(focused->GetParent()->IsParked());
      EXPECT_FALSE(focused->host()->isVisible());
    }
    focused->host()->removeEventFilter(&log);
    window_->DestroyWindow();
    window_ = nullptr;
  }
}

// A box holding an edit, moved down by its parent's layout as the control above it grows: the
// edit follows, focused, while the box stays inside its parent; once the box is placed below
// its parent's rectangle the edit hides.
TEST_F(MovedWidgetFocusTest, AnEditInABoxMovedByItsParentsLayoutKeepsItsFocusAndHidesOutsideIt) {
  Open(L"moved_box.xml");
  auto* edit = dynamic_cast<ui::RichEdit*>(window_->FindControl(L"edit"));
  ui::Control* spacer = window_->FindControl(L"spacer");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(spacer, nullptr);
  Focus(edit);
  if (HasFatalFailure()) return;
  HideCount log;
  edit->host()->installEventFilter(&log);
  const int holder_bottom = window_->FindControl(L"holder")->GetPos().bottom;
  // Moves of 7, 32 and 55 px: only the first leaves the old and new places overlapping.
  for (const int above : {8, 40, 95}) {
    SCOPED_TRACE(above);
    const int top_before = edit->GetPos().top;
    const int above_before = spacer->GetPos().GetHeight();
    spacer->SetFixedHeight(above, true, false);
    window_->ArrangeNow();
    ui::testing::ProcessEvents();
    ASSERT_EQ(edit->GetPos().top, top_before + above - above_before);
    ExpectKept(edit, log);
  }
  spacer->SetFixedHeight(200, true, false);
  window_->ArrangeNow();
  ui::testing::ProcessEvents();
  ASSERT_GE(edit->GetPos().top, holder_bottom);
  EXPECT_FALSE(edit->host()->isVisible());
  edit->host()->removeEventFilter(&log);
}

}  // namespace
