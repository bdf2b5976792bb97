// Runs the shell's window tests on one UI loop with the program's theme.
#include <gtest/gtest.h>

#include <QAccessible>

#include "ui/ui/shell_ui_test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  shell_ui_test::StartUiEnvironment();
  // Some tests find painted controls as tools do (their stand-ins), made once accessibility is on.
  QAccessible::setActive(true);
  const int result = RUN_ALL_TESTS();
  shell_ui_test::StopUiEnvironment();
  return result;
}
