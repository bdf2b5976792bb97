/*
 * Follows toasts from showing to closing, by timer, button, Escape or double click, and checks
 * where they are placed. ShowToast shows one and returns it as the newest live Toast. A toast can
 * be deleted while the loop runs, so the tests copy its window handle first and then ask
 * ui::IsWindow, without touching the old pointer. A duration of 0 gives a toast that stays until
 * something closes it, which the placement tests need to compare two at once.
 */
#include "ui/toast/toast.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/testing/ui_test_input.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using nim_comp::Toast;
using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

Toast* ShowToast(const std::wstring& text, int duration, ui::WindowHandle owner = 0) {
  Toast::ShowToast(text, duration, owner);
  return FindNewestWindow<Toast>();
}

TEST(ToastTest, ClosesItselfAfterItsDurationWhileAToastWithoutOneStays) {
  Toast* lasting = ShowToast(L"设置成功！", 0);
  // Taken before the toast is shown, so the measured time covers the whole 80 ms; a later start
  // could miss the first part of it and fail the check below.
  const auto start = std::chrono::steady_clock::now();
  Toast* timed = ShowToast(L"你发送太频繁啦", 80);
  ASSERT_TRUE(lasting && timed);
  const ui::WindowHandle lasting_handle = lasting->GetHWND();
  const ui::WindowHandle timed_handle = timed->GetHWND();
  EXPECT_TRUE(timed->IsTopMost());
  EXPECT_TRUE(timed->IsWindowVisible());
  EXPECT_EQ(dynamic_cast<ui::RichEdit*>(timed->FindControl(L"content"))->GetText(), L"你发送太频繁啦");

  ASSERT_TRUE(RunUntil([&] { return !ui::IsWindow(timed_handle); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
  // The timed toast's close must not take the other one along, though both were open together.
  EXPECT_TRUE(ui::IsWindow(lasting_handle));
  ui::DestroyWindow(lasting_handle);
}

TEST(ToastTest, CloseButtonShowsUnderTheMouseAndClosingByHandLeavesTheTimerHarmless) {
  // The 60 ms are kept short on purpose: the timer has to fall due later in this test, after the
  // toast was closed by hand.
  Toast* toast = ShowToast(L"倒计时尚未结束!", 60);
  ASSERT_NE(toast, nullptr);
  const ui::WindowHandle handle = toast->GetHWND();
  ui::Control* close_btn = toast->FindControl(L"close_btn");
  ASSERT_NE(close_btn, nullptr);
  // The button is hidden until the mouse is over the toast, so the move below has to come before
  // the click.
  EXPECT_FALSE(close_btn->IsVisible());
  ui::testing::MoveMouseTo(toast, ui::UiPoint{10, 10});
  EXPECT_TRUE(close_btn->IsVisible());
  ui::testing::ClickControl(close_btn);
  ASSERT_TRUE(RunUntil([&] { return !ui::IsWindow(handle); }));
  // The delayed close of the gone toast runs without touching it.
  Toast* witness = ShowToast(L"later", 120);
  // The witness lives 120 ms, longer than what is left of the first toast's 60 ms, so the loop is
  // sure to pass the moment of the late close while it waits here.
  const ui::WindowHandle witness_handle = witness->GetHWND();
  EXPECT_TRUE(RunUntil([&] { return !ui::IsWindow(witness_handle); }));
}

TEST(ToastTest, EscapeAndDoubleClickClose) {
  for (bool escape : {true, false}) {
    Toast* toast = ShowToast(escape ? L"" : L"text", 0);  // an empty text still shows
    ASSERT_NE(toast, nullptr);
    const ui::WindowHandle handle = toast->GetHWND();
    EXPECT_TRUE(toast->IsWindowVisible());
    if (escape) {
      ui::testing::SendKey(toast, ui::VK_ESCAPE);
    } else {
      ui::testing::DoubleClickControl(toast->FindControl(L"content"));
    }
    EXPECT_TRUE(RunUntil([&] { return !ui::IsWindow(handle); })) << escape;
  }
}

TEST(ToastTest, IsCentredOverItsOwner) {
  auto* owner = shell_ui_test::OpenTestWindow(L"ToastOwner", L"ToastOwner");
  // This puts the owner's centre at (400, 300), the average of 100 and 700 and of 100 and 500.
  owner->SetPos(ui::UiRect{100, 100, 700, 500});
  Toast* toast = ShowToast(L"text", 0, owner->GetHWND());
  ASSERT_NE(toast, nullptr);
  const ui::UiRect o = owner->GetWindowRect(), t = toast->GetWindowRect();
  // Whole-number division drops half a pixel from an odd sum, on either side, so the middles may
  // differ slightly; 2 pixels are allowed.
  EXPECT_NEAR((t.left + t.right) / 2, (o.left + o.right) / 2, 2);
  EXPECT_NEAR((t.top + t.bottom) / 2, (o.top + o.bottom) / 2, 2);
  ui::DestroyWindow(owner->GetHWND());
}

// Where a toast goes: over its owner unless the owner is minimised, else on the work area;
// never outside the work area; a second toast lands on the first.
TEST(ToastTest, PlacesItselfOverTheOwnerOrTheWorkAreaAndStaysInside) {
  const ui::UiRect work = ui::GetWorkArea(0);
  auto centre = [](const ui::UiRect& r) { return ui::UiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  struct Case {
    const char* name;
    bool has_owner;
    bool minimised;
    // The owner at the edge reaches from 120 left of the work area's right side to 200 beyond it,
    // so its centre is 40 outside; downwards, 90 and 150 put it 30 outside. A toast centred there
    // would stick out.
    ui::UiRect owner_pos;
    // False covers two outcomes: centred on the work area, or pushed back inside it. The checks
    // below tell them apart by has_owner and minimised.
    bool over_owner;
  } cases[] = {
      {"no owner", false, false, {}, false},
      {"owner", true, false, {60, 80, 460, 380}, true},
      {"minimised owner", true, true, {60, 80, 460, 380}, false},
      {"owner at the edge", true, false, {work.right - 120, work.bottom - 90, work.right + 200, work.bottom + 150}, false},
  };
  for (const Case& c : cases) {
    shell_ui_test::TestWindowEx* owner = nullptr;
    if (c.has_owner) {
      owner = shell_ui_test::OpenTestWindow(L"PlaceOwner", L"PlaceOwner");
      ASSERT_NE(owner, nullptr);
      owner->SetPos(c.owner_pos);
      if (c.minimised) owner->Minimize();
    }
    const ui::WindowHandle owner_handle = owner ? owner->GetHWND() : 0;
    Toast* first = ShowToast(L"text", 0, owner_handle);
    // The first toast is still open, as it has no duration, so this one would show any stacking.
    Toast* second = ShowToast(L"text", 0, owner_handle);
    ASSERT_TRUE(first && second && first != second) << c.name;
    const ui::UiRect t = first->GetWindowRect();
    EXPECT_EQ(second->GetWindowRect(), t) << c.name << ": toasts are not stacked";
    EXPECT_TRUE(t.left >= work.left && t.top >= work.top && t.right <= work.right && t.bottom <= work.bottom)
        << c.name;
    const ui::UiPoint at = centre(t);
    // The owner is read only when over_owner is set, which the table does only for a case that has
    // one; without an owner the pointer is null.
    const ui::UiPoint expected = c.over_owner ? centre(owner->GetWindowRect()) : centre(work);
    if (c.over_owner || !c.has_owner || c.minimised) {
      EXPECT_NEAR(at.x, expected.x, 2) << c.name;
      EXPECT_NEAR(at.y, expected.y, 2) << c.name;
    } else {
      // Touching one edge is enough, since this shows that the toast was moved only as far as
      // needed to fit.
      EXPECT_TRUE(t.right == work.right || t.bottom == work.bottom) << c.name << ": pushed back inside";
    }
    // With no duration the toasts would stay open into the next case. They go before their owner,
    // while both pointers are still good for GetHWND.
    ui::DestroyWindow(first->GetHWND());
    ui::DestroyWindow(second->GetHWND());
    if (owner) ui::DestroyWindow(owner_handle);
  }
}

}  // namespace
