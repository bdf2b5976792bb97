// Painting leaves out what an opaque background covers: the controls painted before the last
// one whose opaque colour covers the whole update paint nothing of their own.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <map>
#include <string>

#include "platform/ui/core/box.h"
#include "platform/ui/internal/qt_bridge.h"
#include "tests/ui/platform/ui/basic_window_test.h"

namespace {

using ui::UiRect;

// A box that counts the paints of its own look.
class CountingBox : public ui::VBox {
 public:
  explicit CountingBox(std::map<std::wstring, int>* paints) : paints_(paints) {}
  void Paint(ui::IRenderContext* ctx) override {
    ++(*paints_)[GetName()];
    ui::VBox::Paint(ctx);
  }

 private:
  std::map<std::wstring, int>* paints_;
};

class CoveredPaintTest : public ui_test::BasicWindowTest {
 protected:
  CoveredPaintTest() : BasicWindowTest(L"covered_paint.xml") {}
  void SetUp() override {
    BasicWindowTest::SetUp();
    auto* root = dynamic_cast<ui::Box*>(Find(L"root"));
    ASSERT_NE(root, nullptr);
    // under: opaque, covers the root's padding box; panel: opaque with round corners of 16,
    // inset by 10; card: translucent, inside the panel away from its corners.
    under_ = Add(root, L"under", L"#FF0000FF", 0);
    panel_ = Add(under_, L"panel", L"#FF204060", 16);
    under_->SetPadding(UiRect{10, 10, 10, 10}, false);
    card_ = Add(panel_, L"card", L"#80FF0000", 0);
    panel_->SetPadding(UiRect{20, 20, 20, 20}, false);
    window_->ShowWindow(true, true);
    window_->ArrangeNow();
    ui::testing::ProcessEvents();
    client_ = ui::internal::WindowClientWidget(window_);
    // Painted only once the window system shows it.
    ASSERT_TRUE(ui::testing::WaitFor([this] { return client_->windowHandle() && client_->windowHandle()->isExposed(); }));
  }
  CountingBox* Add(ui::Box* parent, const std::wstring& name, const std::wstring& colour, int round) {
    auto* box = new CountingBox(&paints_);
    box->SetName(name);
    box->SetBkColor(colour);
    if (round > 0) box->SetBorderRound(ui::UiSize{round, round}, false);
    parent->Add(box);
    return box;
  }
  // Paints `rect` (window-client coordinates) now; the paints of each box's own look.
  std::map<std::wstring, int> Repaint(const QRect& rect) {
    paints_.clear();
    client_->repaint(rect);
    return paints_;
  }

  std::map<std::wstring, int> paints_;
  CountingBox* under_ = nullptr;
  CountingBox* panel_ = nullptr;
  CountingBox* card_ = nullptr;
  QWidget* client_ = nullptr;
};

TEST_F(CoveredPaintTest, WhatAnOpaqueBackgroundCoversPaintsNothingOfItsOwn) {
  const QRect panel = ui::internal::ToQRect(panel_->GetPos());
  const QRect card = ui::internal::ToQRect(card_->GetPos());
  ASSERT_GT(card.height(), 40);
  struct Case {
    const char* what;
    QRect rect;
    int under, panel, card;
  };
  const Case cases[] = {
      {"inside the panel, away from its corners", QRect(panel.left() + 2, card.top() + 4, 8, 8), 0, 1, 0},
      {"inside the translucent card: the panel still shows through", QRect(card.left() + 4, card.top() + 4, 8, 8), 0, 1, 1},
      {"over the panel's round corner", QRect(panel.left(), panel.top(), 6, 6), 1, 1, 0},
      {"across the panel's edge", QRect(panel.left() - 4, card.top() + 4, 8, 8), 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::wstring, int> paints = Repaint(c.rect);
    EXPECT_EQ(paints[L"under"], c.under);
    EXPECT_EQ(paints[L"panel"], c.panel);
    EXPECT_EQ(paints[L"card"], c.card);
  }
  // What shows is as before: the panel's colour where only it is, blended under the card.
  const QImage shot = client_->grab().toImage();
  EXPECT_EQ(shot.pixelColor(panel.left() + 4, card.top() + 8), QColor(0x20, 0x40, 0x60));
  EXPECT_EQ(shot.pixelColor(panel.left(), panel.top()).blue(), 0xFF) << "the corner shows what lies under";
  const QColor in_card = shot.pixelColor(card.left() + 8, card.top() + 8);
  EXPECT_GT(in_card.red(), 0x80);
  EXPECT_GT(in_card.blue(), 0x10);
}

}  // namespace
