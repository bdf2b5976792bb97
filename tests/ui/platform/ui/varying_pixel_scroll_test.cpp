// A list whose rows vary in height (a conversation's bubbles) moves its painted pixels when its
// rows only move and lie on one opaque colour (its own, or an ancestor's with nothing painted
// between): a message added at the end with the list kept there, or a scroll by the wheel or
// the position, paints only the band uncovered (and the new row where it lands). Rows changed in
// view, other backdrops and a widget lying over the list paint more instead. Either way the
// window then shows what painting it all again shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/list_backdrops.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

// varying_list_backdrop.xml
constexpr int kGap = 6;
constexpr int kWheelStep = 13;
constexpr int kBubbleEstimate = 30;
constexpr int kBubbleWidth = 150;

// A message: its row's height and its bubble's colour, and how many times it changed.
struct Message {
  int id;
  int height;
  const wchar_t* colour;
  int revision = 0;
};

// Rows that each hold a coloured bubble with a label, on the left for even messages and on the
// right for odd ones (two kinds), the list's backdrop showing around it. As a conversation's
// factory does, a row already showing a message as it is now is not filled again.
class BubbleFactory : public ui::RowFactory {
 public:
  size_t GetRowCount() const override { return messages.size(); }
  int GetRowHeight() const override { return kBubbleEstimate; }
  bool HasVaryingHeights() const override { return true; }
  int GetRowKind(size_t index) const override { return messages[index].id % 2; }
  ui::Control* MakeRowOfKind(int kind) override {
    auto* row = new ui::ListContainerElement;
    auto* bubble = new ui::Box;
    bubble->SetFixedWidth(kBubbleWidth, false, false);
    bubble->SetMargin(ui::UiRect{kind == 0 ? 2 : 120, 1, 0, 1}, false);
    bubble->Add(new ui::Label);
    row->Add(bubble);
    return row;
  }
  void FillRow(ui::Control* row, size_t index) override {
    const Message& message = messages[index];
    // What the row shows: the message's id and revision.
    const std::wstring shows = std::to_wstring(message.id) + L"." + std::to_wstring(message.revision);
    if (row->GetDataID() == shows) return;
    row->SetDataID(shows);
    auto* bubble = dynamic_cast<ui::Box*>(dynamic_cast<ui::Box*>(row)->GetItemAt(0));
    row->SetFixedHeight(message.height, true, false);
    bubble->SetBkColor(message.colour);
    dynamic_cast<ui::Label*>(bubble->GetItemAt(0))->SetText(L"message " + std::to_wstring(message.id));
  }
  void Append(int height) {
    messages.push_back({next_id, height, next_id % 2 ? L"#FFD0E0F0" : L"#FFF8E0D0"});
    ++next_id;
  }
  void Insert(size_t at, int height) {
    messages.insert(messages.begin() + static_cast<long>(at), {next_id++, height, L"#FFE8E8C0"});
  }
  void Erase(size_t at) { messages.erase(messages.begin() + static_cast<long>(at)); }
  // Message `at` changed by `change`.
  void Change(size_t at, const std::function<void(Message&)>& change) {
    change(messages[at]);
    ++messages[at].revision;
  }

  std::vector<Message> messages;
  int next_id = 0;
};

class VaryingPixelScrollTest : public ui_test::BackdropListTest {
 protected:
  VaryingPixelScrollTest() : BackdropListTest(L"varying_list_backdrop.xml") {}
  void SetUp() override {
    BackdropListTest::SetUp();
    if (HasFatalFailure()) return;
    Fill();
  }
  // The list given 40 messages afresh, at its end, painted.
  void Fill() {
    auto factory = std::make_unique<BubbleFactory>();
    factory_ = factory.get();
    for (int i = 0; i < 40; ++i) factory_->Append(18 + (i * 7) % 30);
    list_->SetRowFactory(std::move(factory));
    list_->EndDown(true, false);
    Settle();
  }
  // The last row made above the view, wholly out of it.
  size_t MadeRowAboveTheView() const {
    size_t found = SIZE_MAX;
    for (size_t i = 0; i < factory_->messages.size(); ++i) {
      const ui::Control* row = list_->GetRowControl(i);
      if (row && row->GetPos().bottom < list_->GetPos().top) found = i;
    }
    EXPECT_NE(found, SIZE_MAX);
    return found;
  }
  QRect RowRect(size_t index) const {
    const ui::Control* row = list_->GetRowControl(index);
    EXPECT_NE(row, nullptr) << index;
    return row ? ui::internal::ToQRect(row->GetPos()) : QRect();
  }
  // A message `height` high added at the end; the list kept at its end as the conversation keeps
  // it (by the next pass, the oldest message trimmed meanwhile) or scrolled there after a pass.
  void AddAtTheEnd(int height, bool by_the_pass) {
    factory_->Append(height);
    list_->RowInserted(factory_->messages.size() - 1);
    if (by_the_pass) {
      factory_->Erase(0);
      list_->RowRemoved(0);
      list_->EndDownAtNextArrange();
      window_->ArrangeNow();
    } else {
      list_->EndDown(true, false);
    }
  }
  // The band a list at its end uncovers for a new last row `height` high (and the gap above
  // it), and the new row where it lands (under the padding, taller than the gap, it reaches
  // above the band).
  QRegion EndBand(int height) const {
    const QRect rows = RowsArea();
    const int band = height + kGap;
    return QRegion(rows.left(), rows.bottom() - band + 1, rows.width(), band) +
           (RowRect(factory_->messages.size() - 1) & rows);
  }
  // Where the list moves its pixels, expects `in_rows` to be `band`; elsewhere the rows it moved
  // painted again where they are now.
  void ExpectBandOnly(const QRegion& in_rows, const QRegion& band, bool moves) {
    if (moves) {
      EXPECT_TRUE((band - in_rows).isEmpty()) << "the band painted";
      EXPECT_TRUE((in_rows - band).isEmpty())
          << "painted beyond the band: " << (in_rows - band).boundingRect().height() << " px high";
    } else {
      EXPECT_FALSE((in_rows - band).isEmpty()) << "only the band painted";
    }
  }
  // A wheel turn over the middle of the list, to the widget there, as Qt hands it on.
  void Wheel(int steps) {
    QWidget* top = ui::internal::WindowClientWidget(window_);
    const QPoint client = RowsArea().center();
    QWidget* target = top->childAt(client);
    if (!target) target = top;
    const QPointF local(target->mapFrom(top, client));
    QWheelEvent event(local, top->mapToGlobal(QPointF(client)), QPoint(),
                      QPoint(0, steps * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  BubbleFactory* factory_ = nullptr;
};

TEST_P(VaryingPixelScrollTest, AMessageAddedAtTheEndPaintsItsBandWhereTheBackdropIsOneColour) {
  for (bool by_the_pass : {false, true}) {
    for (int height : {19, 4, 57, 33}) {
      SCOPED_TRACE(testing::Message() << "height " << height << (by_the_pass ? ", by the pass" : ", scrolled"));
      ASSERT_TRUE(list_->IsAtEnd());
      ui_test::PaintedArea painted(window_);
      AddAtTheEnd(height, by_the_pass);
      ExpectBandOnly(PaintedRows(painted), EndBand(height), GetParam().moves);
      EXPECT_EQ(RowRect(factory_->messages.size() - 1).bottom(), list_->GetPos().bottom - 8 - 1) << "at the end";
      ExpectShownAsRepainted();
    }
  }
}

TEST_P(VaryingPixelScrollTest, AScrollByTheWheelOrThePositionPaintsTheBandItUncovers) {
  struct Scroll {
    const char* how;
    int dy;
    std::function<void(ui::ListBox&)> apply;
  };
  const Scroll scrolls[] = {
      {"wheel up", -kWheelStep, [this](ui::ListBox&) { Wheel(1); }},
      {"wheel up again", -kWheelStep, [this](ui::ListBox&) { Wheel(1); }},
      {"wheel down", kWheelStep, [this](ui::ListBox&) { Wheel(-1); }},
      {"position up 5", -5, [](ui::ListBox& l) { l.SetScrollPosY(l.GetScrollPos().cy - 5); }},
      {"position up 40", -40, [](ui::ListBox& l) { l.SetScrollPosY(l.GetScrollPos().cy - 40); }},
      {"position down 7", 7, [](ui::ListBox& l) { l.SetScrollPosY(l.GetScrollPos().cy + 7); }},
  };
  for (const Scroll& scroll : scrolls) {
    SCOPED_TRACE(scroll.how);
    const int before = list_->GetScrollPos().cy;
    ui_test::PaintedArea painted(window_);
    scroll.apply(*list_);
    ASSERT_EQ(list_->GetScrollPos().cy, before + scroll.dy);
    const QRect rows = RowsArea();
    const QRect band = scroll.dy > 0 ? QRect(rows.left(), rows.bottom() - scroll.dy + 1, rows.width(), scroll.dy)
                                     : QRect(rows.left(), rows.top(), rows.width(), -scroll.dy);
    ExpectBandOnly(PaintedRows(painted), band, GetParam().moves);
    ExpectShownAsRepainted();
  }
}

TEST_P(VaryingPixelScrollTest, ScrollingFarAndBackShowsWhatPaintingItAllShows) {
  const int end = list_->GetScrollPos().cy;
  for (int to : {end - 5, end - 12, end - 31, end - 260, end - 257, 0, 9, end}) {
    SCOPED_TRACE(to);
    list_->SetScrollPosY(to);
    Settle();
    ExpectShownAsRepainted();
  }
}

// What changes besides the rows' places before a message is added at the end shows, whether
// the pass moves pixels or paints again.
TEST_P(VaryingPixelScrollTest, ChangesBesidesTheMoveShowAsPaintingItAllShows) {
  enum class Paints { kBand, kMore, kAny };
  struct Change {
    const char* what;
    Paints paints;  // where the list moves its pixels
    std::function<void(BubbleFactory&, ui::ListBox&)> apply;
  };
  ui::Control* cover = Find(L"cover");
  const Change changes[] = {
      {"a row in view grows", Paints::kMore, [](BubbleFactory& f, ui::ListBox& l) {
         const size_t at = f.messages.size() - 3;
         f.Change(at, [](Message& m) { m.height += 11; });
         l.RowChanged(at);
       }},
      {"a row in view shrinks", Paints::kMore, [](BubbleFactory& f, ui::ListBox& l) {
         const size_t at = f.messages.size() - 2;
         f.Change(at, [](Message& m) { m.height -= 9; });
         l.RowChanged(at);
       }},
      {"a row in view changes colour", Paints::kAny, [](BubbleFactory& f, ui::ListBox& l) {
         const size_t at = f.messages.size() - 2;
         f.Change(at, [](Message& m) { m.colour = L"#FF30A040"; });
         l.RowChanged(at);
       }},
      {"a row in view removed", Paints::kMore, [](BubbleFactory& f, ui::ListBox& l) {
         const size_t at = f.messages.size() - 3;
         f.Erase(at);
         l.RowRemoved(at);
       }},
      {"the two newest rows removed", Paints::kMore, [](BubbleFactory& f, ui::ListBox& l) {
         for (int i = 0; i < 2; ++i) {
           f.Erase(f.messages.size() - 1);
           l.RowRemoved(f.messages.size());
         }
       }},
      {"a row made above the view grows", Paints::kBand, [this](BubbleFactory& f, ui::ListBox& l) {
         const size_t at = MadeRowAboveTheView();
         f.Change(at, [](Message& m) { m.height += 13; });
         l.RowChanged(at);
       }},
      {"an older page inserted on top", Paints::kBand, [](BubbleFactory& f, ui::ListBox& l) {
         for (int i = 0; i < 5; ++i) f.Insert(0, 20 + i);
         l.RowsInserted(0, 5);
       }},
      {"a widget shown over the list", Paints::kMore, [cover](BubbleFactory&, ui::ListBox&) {
         cover->SetVisible(true);
       }},
  };
  for (const Change& change : changes) {
    for (bool by_the_pass : {false, true}) {
      SCOPED_TRACE(testing::Message() << change.what << (by_the_pass ? ", by the pass" : ", scrolled"));
      cover->SetVisible(false);
      Fill();
      change.apply(*factory_, *list_);
      ui_test::PaintedArea painted(window_);
      AddAtTheEnd(24, by_the_pass);
      const QRegion in_rows = PaintedRows(painted);
      if (GetParam().moves && change.paints != Paints::kAny) {
        ExpectBandOnly(in_rows, EndBand(24), change.paints == Paints::kBand);
      }
      ExpectShownAsRepainted();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backdrops, VaryingPixelScrollTest, ui_test::EveryBackdrop());

}  // namespace
