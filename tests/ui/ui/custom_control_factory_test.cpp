/*
 * Checks which skin tags the custom control factory answers, then how a button box hides and
 * restores its children as the pointer moves. The factory part needs no window. The pointer part
 * builds a real window from a skin for each test, finds controls by their skin names, sends mouse
 * moves through the test input helper and reads visibility or state right after each move.
 */
#include "ui/custom_control_factory.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/controls/custom_button_box.h"
#include "ui/controls/rich_edit_with_def_menu.h"
#include "ui/image_view/image_view.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

TEST(CustomControlFactoryTest, KnowsItsFiveTagsExactly) {
  // Each control made is owned by a temporary that lives to the end of its statement, so the raw
  // pointer given to the cast is still valid there and nothing leaks.
  auto make = [](const wchar_t* tag) { return std::unique_ptr<ui::Control>(CreateCustomControl(tag)); };
  EXPECT_TRUE(dynamic_cast<ImageView*>(make(L"ImageView").get()));
  EXPECT_TRUE(dynamic_cast<nim_comp::CustomButtonBox*>(make(L"CustomButtonBox").get()));
  EXPECT_TRUE(dynamic_cast<nim_comp::RichEditWithDefMenu*>(make(L"MenuedRichEdit").get()));
  EXPECT_TRUE(dynamic_cast<ui::ButtonBox*>(make(L"UiSeatView").get()));
  EXPECT_TRUE(dynamic_cast<ui::ButtonBox*>(make(L"UiDashangView").get()));
  // The heart's box is the room window's own, registered by the program at start.
  for (const wchar_t* tag : {L"imageview", L"IMAGEVIEW", L"Unknown", L"", L"HeartbeatAniBox"}) {
    EXPECT_EQ(make(tag), nullptr) << tag;
  }
}

class CustomButtonBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = new shell_ui_test::TestWindowEx(L"CbbWindow", L"CbbWindow");
    window_->skin_file = L"custom_button_box.xml";
    ASSERT_NE(window_->Create(0, L"cbb", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
    window_->ShowWindow(true, false);
    // Layout has to run before a test reads GetPos, since the pointer targets are computed from
    // those rectangles.
    window_->ArrangeNow();
  }
  void TearDown() override { ui::DestroyWindow(window_->GetHWND()); }

  ui::Control* Find(const wchar_t* name) { return window_->FindControl(name); }
  // Aims at the centre: a control spanning 10 to 50 across is hit at x = 30.
  void MoveTo(ui::Control* control) {
    const ui::UiRect& rc = control->GetPos();
    ui::testing::MoveMouseTo(window_, ui::UiPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }

  shell_ui_test::TestWindowEx* window_ = nullptr;
};

TEST_F(CustomButtonBoxTest, ChildrenHideWhileThePointerIsOverTheBoxAndReturnWhenItLeaves) {
  ui::Control* box = Find(L"cbb");
  ui::Control* a = Find(L"child_a");
  ui::Control* b = Find(L"child_b");
  ASSERT_TRUE(box && a && b);
  // Five pixels inside the bottom right corner, a spot on the box away from child_a's centre.
  ui::testing::MoveMouseTo(window_, ui::UiPoint{box->GetPos().right - 5, box->GetPos().bottom - 5});
  EXPECT_FALSE(a->IsOwnVisible());
  EXPECT_FALSE(b->IsOwnVisible());
  MoveTo(a);  // onto a (hidden) child and back: still over the box
  ui::testing::MoveMouseTo(window_, ui::UiPoint{box->GetPos().right - 5, box->GetPos().bottom - 5});
  EXPECT_FALSE(a->IsOwnVisible());
  MoveTo(Find(L"outside"));
  EXPECT_TRUE(a->IsOwnVisible());
  EXPECT_TRUE(b->IsOwnVisible());
}

TEST_F(CustomButtonBoxTest, ABoxWithoutMouseInputLeavesItsChildrenAndABoxWithoutChildrenSwallows) {
  ui::Control* c = Find(L"child_c");
  ASSERT_NE(c, nullptr);
  MoveTo(Find(L"cbb_nomouse"));
  EXPECT_TRUE(c->IsOwnVisible());
  MoveTo(Find(L"cbb_empty"));
  MoveTo(Find(L"outside"));
  // Entering and leaving a box with nothing to hide must not leave it in a hover state.
  EXPECT_EQ(Find(L"cbb_empty")->GetState(), ui::kControlStateNormal);
}

}  // namespace
