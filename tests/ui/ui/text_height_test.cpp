// The message box and the toast give their text control the height the text needs at the
// control's width, scaled to the screen's DPI setting.
#include "ui/controls/fit_text_height.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using shell_ui_test::FindNewestWindow;

// Puts the DPI setting back whatever a test does with it.
class ScopedDpi {
 public:
  ScopedDpi(bool adapt, unsigned scale)
      : adapt_(ui::DpiManager::GetInstance()->IsAdaptDPI()), scale_(ui::DpiManager::GetInstance()->GetScale()) {
    ui::DpiManager::GetInstance()->SetAdaptDPI(adapt);
    ui::DpiManager::GetInstance()->SetScale(scale);
  }
  ~ScopedDpi() {
    ui::DpiManager::GetInstance()->SetAdaptDPI(adapt_);
    ui::DpiManager::GetInstance()->SetScale(scale_);
  }

 private:
  bool adapt_;
  unsigned scale_;
};

TEST(FitTextHeightTest, NaturalHeightIsScaledAndSpecialLengthsPassUnscaled) {
  struct Case {
    int natural;
    bool adapt;
    unsigned scale;
    int before;
    int expected;
  } cases[] = {
      {40, true, 100, 10, 40},
      {40, true, 150, 10, 60},
      {41, true, 125, 10, 51},   // 51.25 rounds down
      {42, true, 125, 10, 53},   // 52.5 rounds away from zero
      {40, false, 150, 10, 40},  // no scaling without DPI adaptation
      {0, true, 150, 10, 0},
      {ui::DUI_LENGTH_STRETCH, true, 150, 10, ui::DUI_LENGTH_STRETCH},
      {ui::DUI_LENGTH_AUTO, true, 150, 10, ui::DUI_LENGTH_AUTO},
      {-5, true, 150, 10, 10},  // any other negative height leaves the control as it was
  };
  for (const Case& c : cases) {
    ScopedDpi dpi(c.adapt, c.scale);
    auto edit = std::make_unique<ui::RichEdit>();
    edit->SetFixedWidth(200, false, false);
    edit->SetFixedHeight(c.before, false, false);
    int asked_width = -100;
    edit->SetNaturalSizeHook([&](int width, ui::UiSize* size) {
      asked_width = width;
      size->cx = width;
      size->cy = c.natural;
      return true;
    });
    nim_comp::FitRichEditHeight(edit.get());
    EXPECT_EQ(asked_width, 200) << "measured at the control's fixed width";
    EXPECT_EQ(edit->GetFixedHeight(), c.expected) << c.natural << " at " << c.scale << "%";
  }
}

// A long text makes the box's and the toast's text control taller than a short one, and the
// laid-out control is as tall as its text needs.
TEST(FitTextHeightTest, BoxesGrowWithTheirText) {
  const std::wstring short_text = L"设置成功！";
  std::wstring long_text;
  for (int i = 0; i < 12; ++i) long_text += L"程序崩溃了，崩溃日志在应用数据文件夹里。";

  auto content_height = [](ui::Window* window) {
    window->ArrangeNow();
    auto* content = dynamic_cast<ui::RichEdit*>(window->FindControl(L"content"));
    EXPECT_NE(content, nullptr);
    if (!content) return 0;
    EXPECT_EQ(content->GetPos().GetHeight(), content->GetFixedHeight());
    EXPECT_GE(content->GetFixedHeight(), content->GetNaturalSize(content->GetFixedWidth()).cy);
    return content->GetPos().GetHeight();
  };

  int box_heights[2] = {};
  int toast_heights[2] = {};
  const std::wstring* texts[2] = {&short_text, &long_text};
  for (int i = 0; i < 2; ++i) {
    ShowMsgBox(0, *texts[i], L"提示", L"确定", L"", nullptr);
    MsgBox* box = FindNewestWindow<MsgBox>();
    ASSERT_NE(box, nullptr);
    box_heights[i] = content_height(box);
    ui::DestroyWindow(box->GetHWND());

    nim_comp::Toast::ShowToast(*texts[i], 0);
    nim_comp::Toast* toast = FindNewestWindow<nim_comp::Toast>();
    ASSERT_NE(toast, nullptr);
    toast_heights[i] = content_height(toast);
    ui::DestroyWindow(toast->GetHWND());
  }
  EXPECT_GT(box_heights[0], 0);
  EXPECT_GT(box_heights[1], 2 * box_heights[0]);
  EXPECT_GT(toast_heights[0], 0);
  EXPECT_GT(toast_heights[1], 2 * toast_heights[0]);
}

}  // namespace
