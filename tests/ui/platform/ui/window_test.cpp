// Window lifecycle and window operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QVariant>
#include <QWidget>

#include "platform/ui/core/introspection.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"
#include "wait_until.h"

namespace {

using ui_test::OpenBasicWindow;
using ui_test::TestWindow;

// The record outlives the window, and the handle is copied while the window lives, so everything
// after the deletion is checked through those two and never through `window`.
TEST(WindowLifecycleTest, CloseWithCodeReachesTheHookThenTheWindowDeletesItself) {
  TestWindow::Record record;
  TestWindow* window = OpenBasicWindow(L"basic_window.xml", &record);
  ASSERT_NE(window, nullptr);
  const ui::WindowHandle handle = window->GetHWND();
  EXPECT_TRUE(ui::IsWindow(handle));
  EXPECT_EQ(ui::Window::FromHandle(handle), window);
  window->Close(10);
  // Close only posts: nothing happened yet.
  EXPECT_EQ(record.close_calls, 0);
  // The deletion comes with the posted close, so the test has to wait for it. From here on
  // `window` dangles.
  EXPECT_TRUE(ui::testing::WaitFor([&] { return record.deleted; }));
  EXPECT_EQ(record.close_calls, 1);
  EXPECT_EQ(record.close_code, 10u);
  EXPECT_EQ(record.destroy_calls, 1);
  EXPECT_EQ(record.final_calls, 1);
  EXPECT_FALSE(ui::IsWindow(handle));
  // A stale handle must be refused with false, not followed to the deleted window.
  EXPECT_FALSE(ui::ShowWindow(handle, ui::SW_SHOW));
}

TEST(WindowLifecycleTest, HandledCloseKeepsTheWindow) {
  TestWindow::Record record;
  // With this set, the close hook counts the call but keeps the default handling from destroying
  // the window.
  record.swallow_close = true;
  TestWindow* window = OpenBasicWindow(L"basic_window.xml", &record);
  ASSERT_NE(window, nullptr);
  window->Close(1);
  EXPECT_TRUE(ui::testing::WaitFor([&] { return record.close_calls == 1; }));
  // One more round of events gives a deletion queued behind the hook its chance to run; without it
  // the next check could pass too early.
  ui::testing::ProcessEvents();
  EXPECT_FALSE(record.deleted);
  EXPECT_TRUE(ui::IsWindow(window->GetHWND()));
  window->DestroyWindow();  // destroying does not ask
  // Checked without waiting: unlike Close, DestroyWindow has deleted the window by the time it
  // returns.
  EXPECT_TRUE(record.deleted);
}

TEST(WindowLifecycleTest, DestroyFromAClickHandlerAndOwnedWindowsGoFirst) {
  TestWindow::Record owner_record;
  TestWindow::Record owned_record;
  TestWindow* owner = OpenBasicWindow(L"basic_window.xml", &owner_record);
  ASSERT_NE(owner, nullptr);
  auto* owned = new TestWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", &owned_record);
  // The first argument makes `owner` the owner; the tests that pass 0 there create windows without
  // one.
  ASSERT_NE(owned->Create(owner->GetHWND(), L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  EXPECT_EQ(ui::GetWindowOwner(owned->GetHWND()), owner->GetHWND());
  // The handler destroys the window whose button is still delivering the click, so the code that
  // called it must return without using the button or the window again.
  owner->FindControl(L"btn_ok")->AttachClick([owner](ui::EventArgs*) {
    owner->DestroyWindow();
    return true;
  });
  ui::testing::ClickControl(owner->FindControl(L"btn_ok"));
  // No events are processed between the click and these checks, so both windows must be deleted
  // within the click itself. After this neither pointer may be used.
  EXPECT_TRUE(owner_record.deleted);
  EXPECT_TRUE(owned_record.deleted);
  EXPECT_EQ(owned_record.final_calls, 1);
  ui::testing::ProcessEvents();  // deferred widget deletion runs without touching the dead
}

// A window whose members are gone once `gone` is set.
class ReplyWindow : public TestWindow {
 public:
  // `gone` is only borrowed and is written by the destructor, so it must outlive the window, as
  // `record` must.
  ReplyWindow(Record* record, std::atomic<bool>* gone)
      : TestWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", record), gone_(gone) {}
  // A derived destructor's body runs before any member or base is destroyed, so the flag rises at
  // the first moment of the window's teardown.
  ~ReplyWindow() override { *gone_ = true; }

 private:
  std::atomic<bool>* gone_;
};

// The handler holds its thread for up to 300 ms, watching for the teardown, while this thread
// calls DestroyWindow. If DestroyWindow did not wait for the handler, `gone` would rise inside
// that time and `saw_gone` would become true. The passing run is the one where the handler's wait
// times out.
TEST(WindowLifecycleTest, AHandlerRunningOnAnotherThreadFinishesBeforeTheWindowIsTakenApart) {
  TestWindow::Record record;
  std::atomic<bool> gone{false};
  auto* window = new ReplyWindow(&record, &gone);
  ASSERT_NE(window->Create(0, L"test", ui::UI_WNDSTYLE_DIALOG, 0), 0u);

  // Both are atomic because the transport thread writes them while this one may be reading.
  std::atomic<int> runs{0};
  std::atomic<bool> saw_gone{false};
  auto reply = window->ToWeakCallback([&] {
    ++runs;
    // Meanwhile the UI thread destroys the window: its members must outlive this handler.
    saw_gone = talvo_test::WaitUntil([&] { return gone.load(); }, std::chrono::milliseconds(300));
  });
  std::thread transport([&] { reply(); });
  // The handler must already be running before the window is destroyed. Otherwise the destruction
  // could come first, the reply would be dropped, and the overlap under test would never happen.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return runs.load() == 1; }));
  window->DestroyWindow();
  // Joining first makes sure the handler has stored its result in `saw_gone` before that is read.
  transport.join();
  EXPECT_FALSE(saw_gone);
  EXPECT_TRUE(gone);
  EXPECT_TRUE(record.deleted);

  std::thread late([&] { reply(); });  // a reply after the window went does nothing
  late.join();
  // Still 1 from the first reply: the weak callback no longer calls its handler once the window is
  // gone.
  EXPECT_EQ(runs, 1);
}

class EscapeWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  // Sees each message before the base class passes it on to the focused control, so returning
  // early here keeps a key from the edit.
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_KEYDOWN && w == ui::VK_ESCAPE) {
      ++escapes;
      // Close only posts, so the window is still alive when this method returns.
      Close(1);
      return 0;  // swallowed: the edit never sees it
    }
    // Counted but not consumed: it falls through to the base class, which is how the edit still
    // gets its Return.
    if (msg == ui::WM_KEYDOWN && w == ui::VK_RETURN) ++returns;
    return TestWindow::HandleMessage(msg, w, l);
  }
  int escapes = 0;
  int returns = 0;
};

TEST(WindowMessageTest, KeysReachTheWindowHookEvenFromAFocusedEdit) {
  TestWindow::Record record;
  auto* window = new EscapeWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", &record);
  ASSERT_NE(window->Create(0, L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  window->ShowWindow();
  window->ArrangeNow();
  int returns_in_edit = 0;
  auto* edit = dynamic_cast<ui::RichEdit*>(window->FindControl(L"edit"));
  edit->AttachReturn([&](ui::EventArgs*) {
    ++returns_in_edit;
    return true;
  });
  // The edit needs the focus, or the test would not show that the hook comes before a focused
  // control.
  edit->SetFocus();
  ui::testing::SendKey(window, ui::VK_RETURN);
  EXPECT_EQ(window->returns, 1);
  EXPECT_EQ(returns_in_edit, 1);  // passed on after the hook
  ui::testing::SendKey(window, ui::VK_ESCAPE);
  EXPECT_TRUE(ui::testing::WaitFor([&] { return record.deleted; }));
  // The code is the 1 that the Escape branch gave to Close.
  EXPECT_EQ(record.close_code, 1u);
}

TEST(WindowOperationsTest, ShowCentreTopmostEnableMinimise) {
  TestWindow::Record record;
  TestWindow* window = OpenBasicWindow(L"basic_window.xml", &record);
  ASSERT_NE(window, nullptr);
  const ui::WindowHandle handle = window->GetHWND();
  window->CenterWindow();
  ui::UiRect area = ui::GetWorkArea(handle);
  ui::UiRect rc = window->GetWindowRect();
  EXPECT_GE(rc.left, area.left);
  EXPECT_LE(rc.right, area.right);
  // The slack of two pixels absorbs rounding: a window of odd width cannot sit exactly in the
  // middle of an area of even width.
  EXPECT_NEAR((rc.left + rc.right) / 2, (area.left + area.right) / 2, 2);

  window->SetTopMost(true);
  EXPECT_TRUE(window->IsTopMost());
  // Qt hides a widget when its window flags are set anew, so being visible after a change of the
  // topmost state is worth checking.
  EXPECT_TRUE(ui::IsWindowVisible(handle));
  ui::EnableWindow(handle, false);
  EXPECT_FALSE(ui::IsWindowEnabled(handle));
  ui::testing::ClickControl(window->FindControl(L"closebtn"));  // input is ignored
  // A close would only be posted by the click, so events must run before the window's survival
  // means anything.
  ui::testing::ProcessEvents();
  EXPECT_TRUE(ui::IsWindow(handle));
  ui::EnableWindow(handle, true);

  window->SetWindowText(L"标题");
  EXPECT_EQ(window->GetWindowText(), L"标题");
  ui::ShowWindow(handle, ui::SW_HIDE);
  EXPECT_FALSE(ui::IsWindowVisible(handle));
  ui::ShowWindow(handle, ui::SW_SHOWNORMAL);
  EXPECT_TRUE(ui::IsWindowVisible(handle));
  window->DestroyWindow();
}

TEST(WindowOperationsTest, DisablingAnOwnerLeavesItsOwnedWindowsUsable) {
  TestWindow::Record owner_record;
  TestWindow::Record box_record;
  TestWindow::Record late_record;
  TestWindow* owner = OpenBasicWindow(L"basic_window.xml", &owner_record);
  ASSERT_NE(owner, nullptr);
  // Uses EXPECT inside, since the ASSERT macros return without a value and cannot be used in a
  // lambda that returns the window.
  auto open_owned = [&](TestWindow::Record* record) {
    auto* window = new TestWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", record);
    EXPECT_NE(window->Create(owner->GetHWND(), L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
    window->ShowWindow(true, false);
    window->ArrangeNow();
    return window;
  };
  // Clicks the button once and returns how often its handler ran: 1 if the window takes input, 0
  // if the click was ignored.
  auto clicks_of = [](TestWindow* window) {
    int clicks = 0;
    ui::Control* ok = window->FindControl(L"btn_ok");
    ok->AttachClick([&](ui::EventArgs*) {
      ++clicks;
      return true;
    });
    ui::testing::ClickControl(ok);
    // The handler refers to the local `clicks`, so it must be detached before this returns, or a
    // later click would write to a dead variable.
    ok->DetachEvent(ui::kEventClick);
    return clicks;
  };

  // A modal box disables its owner; the box itself must still take input.
  TestWindow* box = open_owned(&box_record);
  ui::EnableWindow(owner->GetHWND(), false);
  EXPECT_FALSE(ui::IsWindowEnabled(owner->GetHWND()));
  EXPECT_TRUE(ui::IsWindowEnabled(box->GetHWND()));
  EXPECT_EQ(clicks_of(box), 1);
  // The counterpart to the box: the same click on the disabled owner must not arrive.
  EXPECT_EQ(clicks_of(owner), 0);

  // So does a window made while its owner is disabled.
  TestWindow* late = open_owned(&late_record);
  EXPECT_TRUE(ui::IsWindowEnabled(late->GetHWND()));
  EXPECT_EQ(clicks_of(late), 1);

  // A window's own disabled state outlives its owner's changes.
  ui::EnableWindow(box->GetHWND(), false);
  // The box is disabled on its own while the owner is disabled too, so enabling the owner must
  // lift only the owner's state.
  ui::EnableWindow(owner->GetHWND(), true);
  EXPECT_FALSE(ui::IsWindowEnabled(box->GetHWND()));
  EXPECT_EQ(clicks_of(box), 0);
  EXPECT_EQ(clicks_of(owner), 1);
  owner->DestroyWindow();
  // Destroying the owner takes both owned windows along at once, even the box that is still
  // disabled.
  EXPECT_TRUE(box_record.deleted && late_record.deleted);
}

bool AttentionProperty(ui::Window* window) {
  QWidget* widget = ui::internal::WindowClientWidget(window);
  // A property that was never set converts to false, as does a window without a widget, so false
  // does not tell these cases apart.
  return widget && widget->property(ui::introspection::kWindowAttentionProperty).toBool();
}

// An active window in front, and a second one shown minimised without activation behind it.
struct FrontAndBack {
  // The windows write to these records while being destroyed. As members they still exist while
  // the destructor's body runs.
  TestWindow::Record front_record;
  TestWindow::Record back_record;
  TestWindow* front = nullptr;
  TestWindow* back = nullptr;

  // Kept out of a constructor because ASSERT needs a function returning void. It only leaves Open,
  // so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void Open() {
    front = OpenBasicWindow(L"basic_window.xml", &front_record);
    ASSERT_NE(front, nullptr);
    front->SetForeground();
    // Activation may arrive later, and `front` must really be active before `back` is shown, or
    // nothing would prove that the activation was left alone.
    ASSERT_TRUE(ui::testing::WaitFor([&] { return front->IsActiveWindow(); }));
    back = new TestWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", &back_record);
    ASSERT_NE(back->Create(0, L"", ui::UI_WNDSTYLE_FRAME, 0), 0u);
    EXPECT_TRUE(ui::ShowWindow(back->GetHWND(), ui::SW_SHOWMINNOACTIVE));
    ui::testing::ProcessEvents();
  }
  // Also cleans up after an Open that stopped halfway, when `back` may still be null. The
  // `deleted` flags guard against destroying a window that has already deleted itself.
  ~FrontAndBack() {
    if (back && !back_record.deleted) back->DestroyWindow();
    if (front && !front_record.deleted) front->DestroyWindow();
  }
};

TEST(WindowOperationsTest, ShowMinimisedWithoutActivatingLeavesTheActiveWindowActive) {
  FrontAndBack windows;
  ASSERT_NO_FATAL_FAILURE(windows.Open());
  TestWindow* front = windows.front;
  TestWindow* back = windows.back;
  // A minimised window still counts as visible; the two states are checked separately.
  EXPECT_TRUE(back->IsWindowVisible());
  EXPECT_TRUE(back->IsMinimized());
  EXPECT_FALSE(back->IsActiveWindow());
  EXPECT_TRUE(front->IsActiveWindow());
}

TEST(WindowOperationsTest, FlashTaskbarAsksForAttentionUntilTheWindowIsActivated) {
  FrontAndBack windows;
  ASSERT_NO_FATAL_FAILURE(windows.Open());
  TestWindow* back = windows.back;
  EXPECT_FALSE(back->IsAskingAttention());
  EXPECT_FALSE(AttentionProperty(back));

  back->FlashTaskbar();
  EXPECT_TRUE(back->IsAskingAttention());
  // The window's own flag and the property on its widget must agree at each stage, so both are
  // read.
  EXPECT_TRUE(AttentionProperty(back));
  ui::testing::ProcessEvents();
  EXPECT_TRUE(back->IsAskingAttention());  // nothing but an activation ends it

  back->ShowWindowCmd(ui::SW_RESTORE);
  EXPECT_TRUE(ui::testing::WaitFor([&] { return back->IsActiveWindow(); }));
  // A wait of its own, so the request for attention may end slightly after the window becomes
  // active.
  EXPECT_TRUE(ui::testing::WaitFor([&] { return !back->IsAskingAttention(); }));
  EXPECT_FALSE(AttentionProperty(back));

  // The active window has nothing to ask.
  back->FlashTaskbar();
  EXPECT_FALSE(back->IsAskingAttention());
  EXPECT_FALSE(AttentionProperty(back));
}

// Records the Ctrl state of the key messages and key events it sees.
class CtrlWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // The Ctrl state is read from the message's own `l`, and the message is then passed on, so the
    // edit's handler sees the same key.
    if (msg == ui::WM_KEYDOWN && w == ui::VK_TAB) tab_downs.push_back(ui::IsCtrlHeld(l));
    return TestWindow::HandleMessage(msg, w, l);
  }
  std::vector<bool> tab_downs;
};

TEST(WindowMessageTest, KeyMessagesTellWhetherCtrlIsHeld) {
  TestWindow::Record record;
  auto* window = new CtrlWindow(ui_test::SkinsDir() + L"/basic", L"basic_window.xml", &record);
  ASSERT_NE(window->Create(0, L"", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
  window->ShowWindow();
  window->ArrangeNow();
  std::vector<ui::UINT> edit_key_states;
  ui::Control* edit = window->FindControl(L"edit");
  edit->AttachEvent(ui::kEventKeyDown, [&](ui::EventArgs* args) {
    if (args->wParam == ui::VK_TAB) edit_key_states.push_back(args->wKeyState);
    return true;
  });
  edit->SetFocus();
  // Ctrl goes first and the plain Tab second, so a Ctrl state that stuck after the first key would
  // show up as a second true.
  ui::testing::SendKey(window, ui::VK_TAB, /*ctrl=*/true);
  ui::testing::SendKey(window, ui::VK_TAB);
  EXPECT_EQ(window->tab_downs, (std::vector<bool>{true, false}));
  // Compared as whole values: the first Tab must carry MK_CONTROL and no other bit, the second
  // none at all.
  EXPECT_EQ(edit_key_states, (std::vector<ui::UINT>{ui::MK_CONTROL, 0}));
  window->DestroyWindow();
}

}  // namespace
