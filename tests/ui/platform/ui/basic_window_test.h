// A test fixture with a window built from skins/basic/<file>: opened and laid out before each
// test, closed after it, its controls found by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace ui_test {

class BasicWindowTest : public ::testing::Test {
 protected:
  explicit BasicWindowTest(std::wstring file) : file_(std::move(file)) {}
  void SetUp() override {
    window_ = OpenBasicWindow(file_, &record_);
    ASSERT_NE(window_, nullptr);
    ui::testing::ProcessEvents();
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
    ui::testing::ProcessEvents();
  }
  ui::Control* Find(const wchar_t* name) {
    ui::Control* control = window_->FindControl(name);
    EXPECT_NE(control, nullptr) << nbase::WideToUTF8(name);
    return control;
  }

  TestWindow::Record record_;
  TestWindow* window_ = nullptr;

 private:
  std::wstring file_;
};

}  // namespace ui_test
