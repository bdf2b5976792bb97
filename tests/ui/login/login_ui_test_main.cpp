// Runs the login window tests on one UI loop with the program's theme. CTest runs every test
// in a process of its own and first asks for the list, which needs no toolkit.
#include <gtest/gtest.h>

#include "ui/login/login_ui_test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  login_ui_test::StartUiEnvironment();
  const int result = RUN_ALL_TESTS();
  login_ui_test::StopUiEnvironment();
  return result;
}
