// Runs the login window tests on one UI loop with the program's theme. CTest runs every test
// in a process of its own and first asks for the list, which needs no toolkit.
#include <gtest/gtest.h>

#include "lobby/show_main_form.h"
#include "login/main_form.h"
#include "ui/login/login_ui_test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  login_ui_test::StartUiEnvironment();
  // The login opens the program's lobby, as the shell tells it to.
  SetMainFormOpener(OpenMainForm);
  const int result = RUN_ALL_TESTS();
  login_ui_test::StopUiEnvironment();
  return result;
}
