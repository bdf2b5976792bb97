// What a list's rows may lie on, for the tests of lists that move their painted pixels, and what
// those tests look at: what the rows' area painted and the window's picture against a full
// repaint.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QTemporaryDir>

#include <string>
#include <utility>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/painted_area.h"

namespace ui_test {

enum class Backdrop {
  kWindowColour,          // the root's opaque colour, the boxes between painting nothing
  kPanelColour,           // an opaque colour of the box holding the list
  kOwnColourOverPicture,  // the list's own opaque colour over a picture
  kPicture,               // a picture under the list: no one colour
  kTranslucentColour,     // a translucent colour over a picture
};

struct BackdropCase {
  Backdrop backdrop;
  bool moves;  // the list moves its pixels there, painting only the band uncovered
};

inline auto EveryBackdrop() {
  return ::testing::Values(BackdropCase{Backdrop::kWindowColour, true}, BackdropCase{Backdrop::kPanelColour, true},
                           BackdropCase{Backdrop::kOwnColourOverPicture, true},
                           BackdropCase{Backdrop::kPicture, false},
                           BackdropCase{Backdrop::kTranslucentColour, false});
}

// A window built from skins/basic/<file> whose "root" box holds a "panel" box that holds the
// list "rows", the list lying on the backdrop the test is given.
class BackdropListTest : public BasicWindowTest, public ::testing::WithParamInterface<BackdropCase> {
 protected:
  explicit BackdropListTest(std::wstring file) : BasicWindowTest(std::move(file)) {}
  void SetUp() override {
    BasicWindowTest::SetUp();
    list_ = dynamic_cast<ui::ListBox*>(Find(L"rows"));
    ASSERT_NE(list_, nullptr);
    ui::Control* root = Find(L"root");
    ui::Control* panel = Find(L"panel");
    ASSERT_TRUE(root && panel && dir_.isValid());
    switch (GetParam().backdrop) {
      case Backdrop::kWindowColour: break;
      case Backdrop::kPanelColour: panel->SetBkColor(L"#FFE0F0E0"); break;
      case Backdrop::kOwnColourOverPicture:
        panel->SetBkImage(GradientPicture());
        list_->SetBkColor(L"#FFF0E8F8");
        break;
      case Backdrop::kPicture: panel->SetBkImage(GradientPicture()); break;
      case Backdrop::kTranslucentColour:
        root->SetBkImage(GradientPicture());
        panel->SetBkColor(L"#EBFFFFFF");
        break;
    }
  }
  // A picture darker towards its foot, stretched over its box: no two rows of it alike.
  std::wstring GradientPicture() const {
    QImage image(8, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 240);
    gradient.setColorAt(0, QColor(250, 240, 200));
    gradient.setColorAt(1, QColor(40, 20, 90));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = QDir(dir_.path()).filePath("gradient.png");
    image.save(path);
    return path.toStdWString();
  }
  void Settle() { SettlePaint(window_); }
  // The rows' area (the list's padding too), left of the bar and then some, in the window's
  // client coordinates.
  QRect RowsArea() const {
    constexpr int kBarRoom = 16;
    const ui::UiRect pos = list_->GetPos();
    return QRect(pos.left, pos.top, pos.GetWidth() - kBarRoom, pos.GetHeight());
  }
  // Waits until the list's area is painted after a change; what was painted in the rows' area.
  QRegion PaintedRows(PaintedArea& painted) {
    EXPECT_TRUE(ui::testing::WaitFor([&] { return painted.Touches(list_->GetPos()); }));
    QCoreApplication::processEvents();
    return painted.region() & RowsArea();
  }
  QImage Shown() const { return ShownPicture(window_); }
  QImage Repainted() const { return RepaintedPicture(window_); }
  // What the window shows now against a full repaint.
  void ExpectShownAsRepainted() {
    const QImage shown = Shown();
    const QImage full = Repainted();
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(shown, full);
  }

  QTemporaryDir dir_;
  ui::ListBox* list_ = nullptr;
};

}  // namespace ui_test
