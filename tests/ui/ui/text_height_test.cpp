// The message box and the toast give their text control the height the text needs at the
// control's width, scaled to the screen's DPI setting.
#include "ui/controls/fit_text_height.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>
#include <string>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/introspection.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/base/string_util.h"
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

// Every text shows whole in the message box and the toast: no line below the edge, no scroll
// bar. Texts close to a line's end show whether a scroll bar took width from the text after
// its height was measured at the full width.
TEST(FitTextHeightTest, MessageBoxAndToastShowTheirWholeText) {
  std::wstring long_latin;
  for (int i = 0; i < 12; ++i) long_latin += L"Unbrokenlatinwordwithoutspaces";
  const std::wstring texts[] = {
      L"设置成功！",
      L"10钻石可以解锁 \"鼓掌\" 3天，确定解锁该表情",      // one line
      L"10钻石可以解锁 \"鼓掌\" 3天，确定解锁该表情吗？",  // just one line in the box
      std::wstring(18, L'确'),                               // just one line in the toast
      std::wstring(22, L'确'),                               // one line in the box, two in the toast
      std::wstring(24, L'确'),                               // one line plus two characters
      L"第一行\n第二行\n第三行\n第四行",
      L"程序崩溃了，崩溃日志在应用数据文件夹里。程序崩溃了，崩溃日志在应用数据文件夹里。"
      L"程序崩溃了，崩溃日志在应用数据文件夹里。程序崩溃了，崩溃日志在应用数据文件夹里。",
      long_latin,
  };
  auto expect_whole = [](ui::Window* window) {
    window->ArrangeNow();
    ui::testing::ProcessEvents();
    auto* content = dynamic_cast<ui::RichEdit*>(window->FindControl(L"content"));
    ASSERT_NE(content, nullptr);
    QWidget* host = content->priv()->host.data();
    auto* native = host ? host->findChild<QTextEdit*>() : nullptr;
    if (!native) {
      // Painted (read-only, nobody selecting in it): the document laid out at the text's width
      // fits the text's height.
      QObject* described = ui::internal::WindowClientWidget(window)->findChild<QObject*>(QStringLiteral("content"));
      ASSERT_NE(described, nullptr);
      auto* doc = qobject_cast<QTextDocument*>(
          described->property(ui::introspection::kRichEditDocumentProperty).value<QObject*>());
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(doc->toPlainText(), QString::fromStdWString(content->GetText()));
      EXPECT_LE(doc->size().height(), content->GetPos().GetHeight()) << "a line hidden below the edge";
      EXPECT_LE(doc->textWidth(), content->GetPos().GetWidth());
      return;
    }
    EXPECT_FALSE(native->verticalScrollBar()->isVisible());
    EXPECT_EQ(native->verticalScrollBar()->maximum(), 0) << "a line hidden below the edge";
    EXPECT_EQ(native->viewport()->width(), native->width()) << "width taken from the text";
    EXPECT_LE(native->document()->size().height(), native->viewport()->height());
  };
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(nbase::WideToUTF8(text));
    {
      SCOPED_TRACE("message box");
      ShowMsgBox(0, text, L"提示", L"确定", L"取消", nullptr);
      MsgBox* box = FindNewestWindow<MsgBox>();
      ASSERT_NE(box, nullptr);
      expect_whole(box);
      ui::DestroyWindow(box->GetHWND());
    }
    {
      SCOPED_TRACE("toast");
      nim_comp::Toast::ShowToast(text, 0);
      nim_comp::Toast* toast = FindNewestWindow<nim_comp::Toast>();
      ASSERT_NE(toast, nullptr);
      expect_whole(toast);
      ui::DestroyWindow(toast->GetHWND());
    }
  }
}

}  // namespace
