// A window with two rich edits and an edit with its default menu, and a picture to insert.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/ui/shell_ui_test_support.h"

namespace richtext_test {

// Wide texts compared as UTF-8, which GoogleTest prints safely.
inline std::string U8(const std::wstring& text) { return nbase::WideToUTF8(text); }

inline std::wstring Picture() {
  return nbase::UTF8ToWide(talvo_test::SourceDir() + "/tests/ui/platform/ui/skins/basic/dot.png");
}

class BoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = new shell_ui_test::TestWindowEx(L"RichTextBoxes", L"RichTextBoxes");
    window_->skin_file = L"richtext_boxes.xml";
    ASSERT_NE(window_->Create(0, L"boxes", ui::UI_WNDSTYLE_DIALOG, 0), 0u);
    window_->ShowWindow(true, false);
    window_->ArrangeNow();
    a_ = dynamic_cast<ui::RichEdit*>(window_->FindControl(L"box_a"));
    b_ = dynamic_cast<ui::RichEdit*>(window_->FindControl(L"box_b"));
    ASSERT_TRUE(a_ && b_);
  }
  void TearDown() override { ui::DestroyWindow(window_->GetHWND()); }

  shell_ui_test::TestWindowEx* window_ = nullptr;
  ui::RichEdit* a_ = nullptr;
  ui::RichEdit* b_ = nullptr;
};

}  // namespace richtext_test
