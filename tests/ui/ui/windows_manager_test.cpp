/*
 * Exercises the registry that finds windows by class name and id, and the closing, activating and
 * positioning of the windows themselves. Opening a window registers it and destroying it
 * unregisters it, so most tests look a window up, destroy it and look again. The registry is one
 * shared instance, so a window left open would still be there for later tests. Closing takes
 * effect through the message loop, hence the calls to `Flush` and `RunUntil`.
 */
#include "ui/window/windows_manager.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app/app_icon.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "login/login_form.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using nim_comp::WindowsManager;
using shell_ui_test::OpenTestWindow;
using shell_ui_test::TestWindowEx;

WindowsManager* Registry() { return WindowsManager::GetInstance(); }

TEST(WindowsManagerTest, ShowingTheLoginWindowTwiceActivatesTheFirst) {
  LoginForm* first = WindowsManager::ShowOrActivate<LoginForm>(LoginForm::kClassName);
  ASSERT_NE(first, nullptr);
  // Taken while the window is known to be alive, for the destroy call at the end.
  const ui::WindowHandle handle = first->GetHWND();
  LoginForm* again = WindowsManager::ShowOrActivate<LoginForm>(LoginForm::kClassName);
  EXPECT_EQ(again, first);
  EXPECT_EQ(Registry()->GetWindow(LoginForm::kClassName, LoginForm::kClassName), first);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_EQ(first->GetWindowText(), L"登录");
  auto* version = dynamic_cast<ui::Label*>(first->FindControl(L"version"));
  EXPECT_EQ(version ? version->GetText() : L"(no version label)", L"v4.1.7.0");
  EXPECT_FALSE(ui::internal::WindowClientWidget(first)->windowIcon().isNull()) << "icon 101";
  ui::DestroyWindow(handle);
  // The entry is gone as soon as `DestroyWindow` returns; no message loop has to run in between.
  EXPECT_EQ(Registry()->GetWindow(LoginForm::kClassName, LoginForm::kClassName), nullptr);
}

TEST(WindowsManagerTest, LoginSkinHasEveryControlOfTheLoginWindow) {
  LoginForm* form = WindowsManager::ShowOrActivate<LoginForm>(LoginForm::kClassName);
  ASSERT_NE(form, nullptr);
  // `typed` passes only a type: the pointers given are null and are never read. A missing control
  // makes `FindControl` return null, and the cast of null is null too, so an absent control and
  // one of the wrong class both fail the same check.
  auto is = [form](const wchar_t* name, auto* typed) {
    return dynamic_cast<decltype(typed)>(form->FindControl(name)) != nullptr;
  };
  ui::Control* control = nullptr;
  ui::Label* label = nullptr;
  ui::Button* button = nullptr;
  ui::Box* box = nullptr;
  ui::RichEdit* edit = nullptr;
  ui::CheckBox* check = nullptr;
  ui::Combo* combo = nullptr;
  ui::Option* option = nullptr;
  EXPECT_TRUE(is(L"usericon", control));
  EXPECT_TRUE(is(L"passwordicon", control));
  EXPECT_TRUE(is(L"remember", check));
  EXPECT_TRUE(is(L"login_ing_tip", label));
  EXPECT_TRUE(is(L"login_error_tip", label));
  EXPECT_TRUE(is(L"btn_login", button));
  EXPECT_TRUE(is(L"btn_cancel", button));
  EXPECT_TRUE(is(L"PwdLoginBox", box));
  EXPECT_TRUE(is(L"pwdLogin_username", edit));
  EXPECT_TRUE(is(L"password", edit));
  EXPECT_TRUE(is(L"pwdLoginSimBox", box));
  EXPECT_TRUE(is(L"pwdLogin_simcode", edit));
  EXPECT_TRUE(is(L"pwdLogin_btn_send_sim_code", button));
  EXPECT_TRUE(is(L"SimCodeLoginBox", box));
  EXPECT_TRUE(is(L"simCodeLogin_username", edit));
  EXPECT_TRUE(is(L"simCodeLogin_simcode", edit));
  EXPECT_TRUE(is(L"simCodeLogin_btn_send_sim_code", button));
  EXPECT_TRUE(is(L"version", label));
  EXPECT_TRUE(is(L"combo_api", combo));
  EXPECT_TRUE(is(L"op_pwd_login", option));
  EXPECT_TRUE(is(L"op_simcode_login", option));
  ui::DestroyWindow(form->GetHWND());
}

TEST(WindowsManagerTest, LookupsMissUnknownAndDestroyedWindows) {
  EXPECT_EQ(Registry()->GetWindow(L"NeverUsed", L"NeverUsed"), nullptr);
  TestWindowEx* w = OpenTestWindow(L"Lookup", L"a");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Registry()->GetWindow(L"Lookup", L"a"), w);
  EXPECT_EQ(Registry()->GetWindow(L"Lookup", L"b"), nullptr);
  ui::DestroyWindow(w->GetHWND());
  EXPECT_EQ(Registry()->GetWindow(L"Lookup", L"a"), nullptr);
}

TEST(WindowsManagerTest, AWindowThatReplacedAnotherStaysRegisteredWhenTheOtherGoes) {
  bool first_deleted = false;
  TestWindowEx* first = OpenTestWindow(L"Twin", L"Twin", &first_deleted);
  TestWindowEx* second = OpenTestWindow(L"Twin", L"Twin");
  ASSERT_TRUE(first && second);
  // Both windows use the same key, and the later one takes over the entry while the first stays
  // open.
  EXPECT_EQ(Registry()->GetWindow(L"Twin", L"Twin"), second);
  ui::DestroyWindow(first->GetHWND());
  EXPECT_TRUE(first_deleted);
  // Destroying the first window must not erase by key alone, since the entry now belongs to the
  // second.
  EXPECT_EQ(Registry()->GetWindow(L"Twin", L"Twin"), second);
  ui::DestroyWindow(second->GetHWND());
  EXPECT_EQ(Registry()->GetWindow(L"Twin", L"Twin"), nullptr);
}

TEST(WindowsManagerTest, AllWindowsComeInClassThenIdOrder) {
  // Opened in an order that is neither sorted nor reversed, so a list in opening order (b2, a1,
  // b1) would not pass for the expected a1, b1, b2.
  TestWindowEx* b2 = OpenTestWindow(L"OrderB", L"2");
  TestWindowEx* a1 = OpenTestWindow(L"OrderA", L"1");
  TestWindowEx* b1 = OpenTestWindow(L"OrderB", L"1");
  std::vector<nim_comp::WindowEx*> mine;
  for (nim_comp::WindowEx* w : Registry()->GetAllWindows()) {
    // Other windows may be registered as well, so only the three opened here are compared.
    if (w == a1 || w == b1 || w == b2) mine.push_back(w);
  }
  EXPECT_EQ(mine, (std::vector<nim_comp::WindowEx*>{a1, b1, b2}));
  for (auto* w : {a1, b1, b2}) ui::DestroyWindow(w->GetHWND());
}

TEST(WindowExTest, EscapeClosesWithCodeOneUnlessTheWindowKeepsIt) {
  bool deleted = false;
  TestWindowEx* w = OpenTestWindow(L"Esc", L"Esc", &deleted);
  ASSERT_NE(w, nullptr);
  w->keep_on_escape = true;
  ui::testing::SendKey(w, ui::VK_ESCAPE);
  // Lets a wrongly posted close take effect before the check that the window is still there.
  shell_ui_test::Flush();
  EXPECT_FALSE(deleted);

  w->keep_on_escape = false;
  int code = -1;
  // The close code arrives in `wParam`. It starts at -1 here, so the 1 checked below can only come
  // from this handler having run.
  w->AttachWindowClose([&code](ui::EventArgs* args) {
    code = static_cast<int>(args->wParam);
    return true;
  });
  ui::testing::SendKey(w, ui::VK_ESCAPE);
  // The window is deleted later from the message loop, so `w` must not be used after this
  // succeeds.
  EXPECT_TRUE(shell_ui_test::RunUntil([&] { return deleted; }));
  EXPECT_EQ(code, 1);
}

TEST(WindowExTest, ADisabledWindowIsNotClosedButBroughtToTheFront) {
  bool deleted = false;
  TestWindowEx* w = OpenTestWindow(L"Disabled", L"Disabled", &deleted);
  ASSERT_NE(w, nullptr);
  w->EnableWindow(false);
  w->Close(0);
  shell_ui_test::Flush();
  EXPECT_FALSE(deleted);
  // The same `Close(0)` that was refused works once the window is enabled again, which shows the
  // first call left no close pending.
  w->EnableWindow(true);
  w->Close(0);
  EXPECT_TRUE(shell_ui_test::RunUntil([&] { return deleted; }));
}

TEST(WindowExTest, ActivatingShowsAHiddenWindowAndRestoresAMinimisedOne) {
  TestWindowEx* w = OpenTestWindow(L"Activate", L"Activate");
  ASSERT_NE(w, nullptr);
  w->ShowWindow(false);
  EXPECT_FALSE(w->IsWindowVisible());
  w->ActivateWindow();
  EXPECT_TRUE(w->IsWindowVisible());
  w->Minimize();
  ASSERT_TRUE(w->IsMinimized());
  // The same call that made a hidden window visible above must also undo minimising.
  w->ActivateWindow();
  EXPECT_FALSE(w->IsMinimized());
  ui::DestroyWindow(w->GetHWND());
}

TEST(WindowExTest, BottomRightPositionPutsTheWindowIntoTheWorkAreasCorner) {
  TestWindowEx* w = OpenTestWindow(L"Corner", L"Corner");
  ASSERT_NE(w, nullptr);
  w->Resize(240, 130, false);
  const ui::UiRect work = ui::GetWorkArea(w->GetHWND());
  const ui::UiRect before = w->GetWindowRect();
  const ui::UiPoint pos = w->GetBottomRightPos();
  // The position is the window's top left corner, so adding its width and height must land exactly
  // on the right and bottom edges of the work area.
  EXPECT_EQ(pos.x + before.GetWidth(), work.right);
  EXPECT_EQ(pos.y + before.GetHeight(), work.bottom);
  EXPECT_GE(pos.x, work.left);
  EXPECT_GE(pos.y, work.top);
  ui::DestroyWindow(w->GetHWND());
}

}  // namespace
