// Starts the toolkit once for all toolkit tests, with the program's theme and a control
// factory that knows one custom tag.
#include <gtest/gtest.h>

#include <QAccessible>

#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

class CustomControl : public ui::Control {
 public:
  std::wstring GetType() const override { return L"MyCustom"; }
};

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ui::GlobalManager::Startup(ui_test::ThemeDir(), [](const std::wstring& tag) -> ui::Control* {
      if (tag == L"MyCustom") return new CustomControl;
      return nullptr;
    });
    // The tests look at the controls as tools do, through Qt's object model and accessibility,
    // which the toolkit fills once accessibility is on.
    QAccessible::setActive(true);
  }
  void TearDown() override { ui::GlobalManager::Shutdown(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
  return RUN_ALL_TESTS();
}
