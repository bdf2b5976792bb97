// The end of the lobby through its tray menu: the window goes, the tray icon with it, and the
// logout road runs (which closes the window registry for good, so each choice of the menu runs
// in a test program of its own: LOBBY_MENU_ITEM names it).
#include <gtest/gtest.h>

#include "app/run_time_args.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/testing/fake_tray_area.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/lobby/lobby_test_support.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

namespace names = lobby_names;

TEST(LobbyFinalTest, TheTrayMenuEndsTheLobbyRemovesTheIconAndLogsOut) {
  const std::wstring item = LOBBY_MENU_ITEM;
  ui::testing::FakeTrayArea area(true);
  MainForm* form = lobby_test::OpenLobby();
  ASSERT_NE(form, nullptr);
  const ui::WindowHandle handle = form->GetHWND();
  ASSERT_EQ(area.Icons().size(), 1u);

  ASSERT_TRUE(area.ClickIcon(0, ui::testing::FakeTrayArea::Click::kContext));
  ui::CMenuWnd* menu = nullptr;
  ASSERT_TRUE(shell_ui_test::RunUntil(
      [&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()) != nullptr; }));
  ui::MenuElement* choice = menu->FindMenuItem(item);
  ASSERT_NE(choice, nullptr);
  menu->ArrangeNow();
  ui::testing::ClickControl(choice);

  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !ui::IsWindow(handle); }));
  EXPECT_TRUE(area.Icons().empty()) << "the icon goes with the window";
  EXPECT_TRUE(shell_ui_test::RunUntil([] { return nim_comp::WindowsManager::GetInstance()->IsClosed(); }))
      << "the logout road ran";
  EXPECT_EQ(GetRunTimeArg(names::kArgRestart), item == names::kMenuLogoff ? L"true" : L"");
}

}  // namespace
