// The logout's destroy-all closes the registry for good, so it runs in its own test program.
#include <gtest/gtest.h>

#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using nim_comp::WindowsManager;
using shell_ui_test::OpenTestWindow;

// The logout road's destroy-all: every registered window is destroyed and the registry closes
// for good; boxes and toasts, which are not registered, stay.
TEST(DestroyAllWindowsTest, DestroysEveryRegisteredWindowButLeavesBoxes) {
  bool a_deleted = false, replaced_deleted = false, successor_deleted = false;
  OpenTestWindow(L"A", L"A", &a_deleted);
  shell_ui_test::TestWindowEx* replaced = OpenTestWindow(L"Twin", L"Twin", &replaced_deleted);
  OpenTestWindow(L"Twin", L"Twin", &successor_deleted);
  ASSERT_NE(replaced, nullptr);
  ShowMsgBox(0, L"text", L"提示", L"确定", L"", nullptr);
  nim_comp::Toast::ShowToast(L"toast", 0);
  MsgBox* box = shell_ui_test::FindNewestWindow<MsgBox>();
  nim_comp::Toast* toast = shell_ui_test::FindNewestWindow<nim_comp::Toast>();
  ASSERT_TRUE(box && toast);

  WindowsManager::GetInstance()->DestroyAllWindows();
  ASSERT_TRUE(WindowsManager::GetInstance()->IsClosed());
  EXPECT_TRUE(a_deleted);
  EXPECT_TRUE(successor_deleted) << "the window that replaced another is found and destroyed";
  EXPECT_TRUE(WindowsManager::GetInstance()->GetAllWindows().empty());
  EXPECT_TRUE(ui::IsWindow(box->GetHWND()));
  EXPECT_TRUE(ui::IsWindow(toast->GetHWND()));

  // Closed for good: new windows are refused and deleted.
  bool late_deleted = false;
  EXPECT_EQ(OpenTestWindow(L"Late", L"Late", &late_deleted), nullptr);
  EXPECT_TRUE(late_deleted);
  EXPECT_EQ(WindowsManager::ShowOrActivate<shell_ui_test::TestWindowEx>(L"Later"), nullptr);
  EXPECT_EQ(WindowsManager::GetInstance()->GetWindow(L"Late", L"Late"), nullptr);
  // The replaced window is not destroyed: it was no longer registered and has no owner to go
  // with, so it stays until the program destroys the remaining windows at shut-down.
  EXPECT_FALSE(replaced_deleted);
  // That would be after this test has returned, so it would report into a dead stack frame;
  // it goes now instead.
  EXPECT_TRUE(ui::DestroyWindow(replaced->GetHWND()));
  EXPECT_TRUE(replaced_deleted);
}

}  // namespace
