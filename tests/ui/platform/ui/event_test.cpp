// Events: their numbers, bubbling to the root, stopping, and real mouse input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

// Pins the numbers of the event types at compile time, then checks how an event travels from its
// sender up through the ancestors. The bubbling tests build small trees by hand and call SendEvent
// directly, so handler order and removal are seen without a window. The mouse tests open a window
// from basic_window.xml for each case and drive it with simulated input, collecting what reaches
// the root. In both, a handler's answer decides whether the event goes on: true passes it along,
// false ends it.
static_assert(ui::kEventMouseMove == 14 && ui::kEventMouseEnter == 15 && ui::kEventMouseLeave == 16);
static_assert(ui::kEventMouseDoubleClick == 22 && ui::kEventClick == 36 && ui::kEventSelect == 37);
static_assert(ui::kEventUnSelect == 38 && ui::kEventTextChange == 39 && ui::kEventReturn == 40);
static_assert(ui::kEventScrollChange == 45 && ui::kEventNotify == 48);
// Both bounds are strict, so the markers lie outside the mouse events: 14 and 24 fall between
// them, while neither marker is itself one of those numbers.
static_assert(ui::kEventMouseBegin < 14 && ui::kEventMouseEnd > 24);

TEST(EventBubblingTest, OwnHandlersThenAncestorsAndFalseStops) {
  ui::VBox root;
  auto* middle = new ui::HBox;
  auto* leaf = new ui::Control;
  root.Add(middle);
  middle->Add(leaf);
  std::vector<std::string> order;
  leaf->AttachEvent(ui::kEventNotify, [&](ui::EventArgs* e) {
    order.push_back("leaf");
    EXPECT_EQ(e->wParam, 7u);
    return true;
  });
  // The event keeps its origin while it climbs: pSender is still leaf here, not the box whose
  // handler runs.
  middle->AttachBubbledEvent(ui::kEventNotify, [&](ui::EventArgs* e) {
    order.push_back("middle");
    EXPECT_EQ(e->pSender, leaf);
    return true;
  });
  root.AttachBubbledEvent(ui::kEventAll, [&](ui::EventArgs*) {
    order.push_back("root-all");
    return true;
  });
  leaf->SendEvent(ui::kEventNotify, 7);
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "middle", "root-all"}));

  // A handler that answers false stops the event where it is.
  order.clear();
  // Joins the earlier handler on middle instead of replacing it, and runs after it. Hence "middle"
  // is still recorded before "stopper", and only root is cut off.
  middle->AttachBubbledEvent(ui::kEventNotify, [&](ui::EventArgs*) {
    order.push_back("stopper");
    return false;
  });
  leaf->SendEvent(ui::kEventNotify, 7);
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "middle", "stopper"}));
}

TEST(EventBubblingTest, HandlerMayRemoveTheSender) {
  ui::VBox root;
  auto* row = new ui::Control;
  root.Add(row);
  int root_calls = 0;
  root.AttachBubbledEvent(ui::kEventNotify, [&](ui::EventArgs*) {
    ++root_calls;
    return true;
  });
  row->AttachEvent(ui::kEventNotify, [&](ui::EventArgs* e) {
    root.Remove(e->pSender);  // the row asks its list to drop it
    // True would normally let the event climb to root, so a root_calls of 0 shows that the removal
    // alone ends the bubbling.
    return true;
  });
  row->SendEvent(ui::kEventNotify);
  EXPECT_EQ(root.GetCount(), 0u);
  EXPECT_EQ(root_calls, 0);  // nothing touched the removed row afterwards
}

// The sender with no handlers of its own, removed by an ancestor's bubbled handler: nothing
// above that ancestor runs, and the removed sender's own handling is not reached.
TEST(EventBubblingTest, AncestorMayRemoveASenderWithoutHandlers) {
  ui::VBox root;
  auto* middle = new ui::HBox;
  root.Add(middle);
  // With true, only the removal can keep the event from root; with false, the answer would stop it
  // anyway. Both must end the same way.
  for (const bool middle_answers : {true, false}) {
    SCOPED_TRACE(middle_answers);
    auto* row = new ui::Control;
    middle->Add(row);
    int root_calls = 0;
    root.AttachBubbledEvent(ui::kEventNotify, [&](ui::EventArgs*) {
      ++root_calls;
      return true;
    });
    middle->AttachBubbledEvent(ui::kEventNotify, [&, middle_answers](ui::EventArgs* e) {
      middle->Remove(e->pSender);
      return middle_answers;
    });
    row->SendEvent(ui::kEventNotify);
    EXPECT_EQ(middle->GetCount(), 0u);
    EXPECT_EQ(root_calls, 0);
    // Next round with handlers of its own again.
    middle->DetachEvent(ui::kEventNotify);
    // The handler holds root_calls by reference, and that variable lives for one round only. Left
    // attached, it would write to a dead variable in the second round.
    root.DetachEvent(ui::kEventNotify);
  }
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"basic_window.xml", &record_);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (ui::IsWindow(handle())) window_->DestroyWindow();
  }
  // Once the record says deleted, window_ dangles, so the flag is read before the pointer is used.
  // The 0 makes TearDown skip a window that a test has already closed.
  ui::WindowHandle handle() const { return record_.deleted ? 0 : window_->GetHWND(); }

  // The window reports its end here, so the record has to outlive it; tests read it after window_
  // has become unusable.
  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
};

TEST_F(MouseTest, ClickBubblesToRootAndStops) {
  std::vector<std::wstring> clicked;
  window_->GetRoot()->AttachBubbledEvent(ui::kEventClick, [&](ui::EventArgs* e) {
    clicked.push_back(e->pSender->GetName());
    return true;
  });
  ui::Control* ok = window_->FindControl(L"btn_ok");
  ui::testing::ClickControl(ok);
  EXPECT_EQ(clicked, std::vector<std::wstring>{L"btn_ok"});

  // Answering false on the button itself keeps the second click from root, so clicked stays at one
  // entry.
  ok->AttachClick([](ui::EventArgs*) { return false; });
  ui::testing::ClickControl(ok);
  EXPECT_EQ(clicked.size(), 1u);

  // A click on a plain control is no click; a disabled button gives none either.
  ui::testing::ClickControl(window_->FindControl(L"filler"));
  ui::Control* cancel = window_->FindControl(L"btn_cancel");
  cancel->SetEnabled(false);
  ui::testing::ClickControl(cancel);
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(MouseTest, EnterLeaveAndMoveReachTheRoot) {
  std::vector<std::pair<int, std::wstring>> seen;
  window_->GetRoot()->AttachBubbledEvent(ui::kEventAll, [&](ui::EventArgs* e) {
    // Relies on move, enter and leave being the consecutive numbers 14, 15 and 16; other events
    // reaching the root are passed over.
    if (e->Type >= ui::kEventMouseMove && e->Type <= ui::kEventMouseLeave) {
      seen.emplace_back(e->Type, e->pSender->GetName());
    }
    return true;
  });
  ui::Control* ok = window_->FindControl(L"btn_ok");
  ui::Control* cancel = window_->FindControl(L"btn_cancel");
  ui::testing::MoveMouseTo(window_, ui::UiPoint{ok->GetPos().left + 2, ok->GetPos().top + 2});
  EXPECT_EQ(window_->GetHoverControl(), ok);
  EXPECT_EQ(ok->GetState(), ui::kControlStateHot);
  ui::testing::MoveMouseTo(window_, ui::UiPoint{cancel->GetPos().left + 2, cancel->GetPos().top + 2});
  EXPECT_EQ(ok->GetState(), ui::kControlStateNormal);
  // The first move gives enter (15) then move (14) on btn_ok. The second gives leave (16) on
  // btn_ok before enter and move on btn_cancel.
  const std::vector<std::pair<int, std::wstring>> expected = {
      {15, L"btn_ok"}, {14, L"btn_ok"}, {16, L"btn_ok"}, {15, L"btn_cancel"}, {14, L"btn_cancel"}};
  EXPECT_EQ(seen, expected);
  // Drops the hover without any mouse movement, yet the control left behind still gets its leave
  // event.
  window_->ResetHover();
  EXPECT_EQ(window_->GetHoverControl(), nullptr);
  EXPECT_EQ(seen.back(), (std::pair<int, std::wstring>{16, L"btn_cancel"}));
}

TEST_F(MouseTest, SkinCloseButtonClosesWithCodeZero) {
  ui::testing::ClickControl(window_->FindControl(L"closebtn"));
  // Waits on the record, not on window_, because the window object is gone when the condition
  // comes true.
  EXPECT_TRUE(ui::testing::WaitFor([&] { return record_.deleted; }));
  EXPECT_EQ(record_.close_code, 0u);
}

TEST_F(MouseTest, RightClickRaisesTheMenuEvent) {
  int menus = 0;
  ui::Control* ok = window_->FindControl(L"btn_ok");
  ok->AttachMenu([&](ui::EventArgs* e) {
    EXPECT_EQ(e->Type, ui::kEventMouseMenu);
    ++menus;
    return true;
  });
  ui::testing::RightClickControl(ok);
  EXPECT_EQ(menus, 1);
}

}  // namespace
