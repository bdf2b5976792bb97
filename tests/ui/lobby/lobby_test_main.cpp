// Runs the lobby's window tests on one UI loop with the program's theme.
#include <gtest/gtest.h>

#include "ui/lobby/lobby_test_support.h"
#include "ui/ui/shell_ui_test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  shell_ui_test::StartUiEnvironment();
  lobby_test::StartLobbyEnvironment();
  const int result = RUN_ALL_TESTS();
  lobby_test::StopLobbyEnvironment();
  shell_ui_test::StopUiEnvironment();
  return result;
}
