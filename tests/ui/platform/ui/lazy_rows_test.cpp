// A list with lazy rows: a layout pass measures only the rows that changed and places only the
// rows in view, so its work does not grow with the rows; the rows still land where a full
// layout would put them, scroll, hide, go and come back right. And a rich edit keeps its
// measure until its text or the width changes. Rows out of view are parked: their widgets
// hide and what they hold is not laid out again at the empty size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

#include "platform/ui/internal/qt_bridge.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiRect;

// A row of a fixed height that counts how often it is measured and placed.
class CountingRow : public ui::Box {
 public:
  CountingRow(int height, int* measures, int* placements)
      : measures_(measures), placements_(placements) {
    SetFixedHeight(height, false, false);
  }
  ui::UiSize EstimateSize(ui::UiSize available) override {
    ++*measures_;
    return ui::Box::EstimateSize(available);
  }

 protected:
  void OnPosChanged() override { ++*placements_; }

 private:
  int* measures_;
  int* placements_;
};

class LazyRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"lazy_list.xml", &record_);
    ASSERT_NE(window_, nullptr);
    list_ = dynamic_cast<ui::ListBox*>(window_->FindControl(L"rows"));
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(list_->IsLazyRows());
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
  }
  void AddRows(int count, int height = 20) {
    for (int i = 0; i < count; ++i) list_->Add(new CountingRow(height, &measures_, &placements_));
  }
  // One layout pass; how many rows it measured and placed.
  std::pair<int, int> Pass() {
    measures_ = placements_ = 0;
    window_->ArrangeNow();
    return {measures_, placements_};
  }
  ui::Control* Row(size_t i) { return list_->GetItemAt(i); }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  ui::ListBox* list_ = nullptr;
  int measures_ = 0;
  int placements_ = 0;
};

TEST_F(LazyRowsTest, APassMeasuresOnlyChangedRowsAndPlacesOnlyRowsInView) {
  for (int rows : {100, 10000}) {
    SCOPED_TRACE(rows);
    list_->RemoveAll();
    AddRows(rows);
    auto [measured, placed] = Pass();
    // Once, and once more at the narrower width when the scroll bar appears.
    EXPECT_GE(measured, rows);
    EXPECT_LE(measured, 2 * rows);
    // 200 high, rows of 20 with a margin of 2: 10 rows show (the 10th partly).
    EXPECT_LE(placed, 11);
    EXPECT_EQ(list_->GetScrollRange().cy, rows * 22 - 2 - 200);

    std::tie(measured, placed) = Pass();
    EXPECT_EQ(measured, 0) << "nothing changed, nothing measured";
    EXPECT_LE(placed, 11);

    // One row far down grows: only it is measured, and the content grows by what it grew.
    Row(rows / 2)->SetFixedHeight(50, true, false);
    std::tie(measured, placed) = Pass();
    EXPECT_EQ(measured, 1);
    EXPECT_LE(placed, 11);
    EXPECT_EQ(list_->GetScrollRange().cy, rows * 22 - 2 - 200 + 30);

    AddRows(1);
    std::tie(measured, placed) = Pass();
    EXPECT_EQ(measured, 1) << "an appended row is the only one measured";
  }
}

// A row that notes the widths it is measured at.
class WidthsRow : public ui::Box {
 public:
  explicit WidthsRow(std::vector<int>* widths) : widths_(widths) { SetFixedHeight(20, false, false); }
  ui::UiSize EstimateSize(ui::UiSize available) override {
    widths_->push_back(available.cx);
    return ui::Box::EstimateSize(available);
  }

 private:
  std::vector<int>* widths_;
};

TEST_F(LazyRowsTest, ARowMeasuredAheadIsMeasuredAtTheWidthOfTheNextPass) {
  std::vector<int> widths;
  ui::ListBox loose;
  loose.SetLazyRows(true);
  auto* fresh = new WidthsRow(&widths);
  loose.Add(fresh);
  loose.MeasureAhead(fresh);
  EXPECT_TRUE(widths.empty()) << "a list never laid out has no width to measure at";

  AddRows(100);  // with its scroll bar, the list is narrower than the box
  Pass();
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    list_->SetVisible(visible);
    widths.clear();
    auto* row = new WidthsRow(&widths);
    list_->Add(row);
    list_->MeasureAhead(row);
    if (!visible) {
      EXPECT_TRUE(widths.empty()) << "a hidden list measures when it shows";
      continue;
    }
    ASSERT_EQ(widths.size(), 1u);
    Pass();
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[0], 300 - 8);
  }
}

TEST_F(LazyRowsTest, RowsInViewAreWhereAFullLayoutPutsThemOthersAreParked) {
  AddRows(1000);
  Pass();
  const UiRect inner = list_->GetPos();
  const int bar_free_right = inner.left + 300 - 8;  // the scroll bar takes 8 on the right
  EXPECT_EQ(Row(0)->GetPos(), (UiRect{inner.left, inner.top, bar_free_right, inner.top + 20}));
  EXPECT_EQ(Row(3)->GetPos(), (UiRect{inner.left, inner.top + 66, bar_free_right, inner.top + 86}));
  EXPECT_EQ(Row(500)->GetPos().GetHeight(), 0) << "never shown, never placed";

  list_->SetScrollPosY(22 * 500 + 5);
  EXPECT_EQ(Row(500)->GetPos(), (UiRect{inner.left, inner.top - 5, bar_free_right, inner.top + 15}));
  EXPECT_EQ(Row(0)->GetPos().GetHeight(), 0) << "scrolled out of view, parked";
  EXPECT_EQ(window_->FindControl(ui::UiPoint{inner.left + 5, inner.top + 10}), Row(500));

  // A parked row is brought into view where it belongs.
  list_->EnsureVisible(Row(900));
  EXPECT_EQ(Row(900)->GetPos().bottom, inner.bottom);
  EXPECT_EQ(Row(900)->GetPos().GetHeight(), 20);

  // A hidden row takes no room; removed rows close the gap.
  list_->SetScrollPosY(0);
  Row(1)->SetVisible(false);
  Pass();
  EXPECT_EQ(Row(2)->GetPos().top, inner.top + 22);
  for (int i = 0; i < 25; ++i) list_->RemoveAt(0);
  Pass();
  EXPECT_EQ(list_->GetCount(), 975u);
  EXPECT_EQ(Row(0)->GetPos().top, inner.top);
  EXPECT_EQ(list_->GetScrollRange().cy, 975 * 22 - 2 - 200);

  // A new width measures every row again.
  list_->SetFixedWidth(250, true, false);
  auto [measured, placed] = Pass();
  EXPECT_EQ(measured, 975);
  EXPECT_EQ(Row(0)->GetPos().GetWidth(), 250 - 8);
  (void)placed;
}

TEST_F(LazyRowsTest, OnlyChangedRowsInViewAreLaidOutParkedOnesHideAndKeepTheirLayout) {
  // Rows of a box holding a counting child: the child counts how often its row lays it out.
  int inner_measures = 0;
  int inner_placements = 0;
  auto add_row = [&] {
    auto* row = new ui::VBox();
    row->SetFixedHeight(20, false, false);
    row->Add(new CountingRow(20, &inner_measures, &inner_placements));
    list_->Add(row);
    return row;
  };
  for (int i = 0; i < 100; ++i) add_row();
  Pass();
  EXPECT_LE(inner_placements, 11) << "only the rows in view lay out what they hold";
  EXPECT_TRUE(Row(0)->host()->isVisible());
  EXPECT_FALSE(Row(50)->host()->isVisible()) << "never in view, never shown";
  EXPECT_TRUE(Row(50)->IsVisible()) << "still a visible control, only out of view";

  // Rows added below the view leave the rows in view as they were laid out; a row in view that
  // changed inside is laid out again, alone.
  inner_placements = 0;
  add_row();
  Pass();
  EXPECT_EQ(inner_placements, 0);
  dynamic_cast<ui::Box*>(Row(2))->GetItemAt(0)->SetFixedWidth(100, true, false);
  Pass();
  EXPECT_EQ(inner_placements, 1);
  EXPECT_EQ(dynamic_cast<ui::Box*>(Row(2))->GetItemAt(0)->GetPos().GetWidth(), 100);

  // Scrolled away: the rows that leave the view hide without laying out their content.
  inner_placements = 0;
  list_->SetScrollPosY(22 * 50);
  EXPECT_FALSE(Row(0)->host()->isVisible());
  EXPECT_TRUE(Row(0)->IsParked());
  EXPECT_EQ(Row(0)->GetPos().GetHeight(), 0);
  EXPECT_TRUE(Row(50)->host()->isVisible());
  EXPECT_FALSE(Row(50)->IsParked());
  EXPECT_LE(inner_placements, 11) << "the rows coming into view, not the ones leaving it";

  // A row added out of view joins hidden; one shown again is where it belongs.
  ui::Control* appended = add_row();
  Pass();
  EXPECT_FALSE(appended->host()->isVisible());
  list_->SetScrollPosY(0);
  EXPECT_TRUE(Row(0)->host()->isVisible());
  EXPECT_EQ(Row(0)->GetPos().top, list_->GetPos().top);
  EXPECT_EQ(Row(0)->GetPos().GetHeight(), 20);
  // A parked row made visible again stays hidden until a pass places it.
  Row(60)->SetVisible(false);
  Row(60)->SetVisible(true);
  EXPECT_FALSE(Row(60)->host()->isVisible());
}

TEST_F(LazyRowsTest, ARowTakenOutLeavesTheListAtOnceAndLivesUntilItsTakerDestroysIt) {
  AddRows(100);
  Pass();
  const UiRect inner = list_->GetPos();
  list_->SelectItem(5, false, false);
  ui::Control* first = Row(0);
  ui::Control* second = Row(1);
  ASSERT_TRUE(first->host()->isVisible());
  std::unique_ptr<ui::Control> taken = list_->TakeAt(0);
  ASSERT_EQ(taken.get(), first);
  EXPECT_EQ(list_->GetCount(), 99u);
  EXPECT_EQ(list_->GetCurSel(), 4) << "the selection follows its row";
  EXPECT_EQ(taken->GetParent(), nullptr);
  EXPECT_EQ(taken->GetWindow(), nullptr);
  EXPECT_FALSE(taken->host()->isVisible()) << "a row in view hides as it leaves";
  Pass();
  EXPECT_EQ(Row(0), second);
  EXPECT_EQ(Row(0)->GetPos().top, inner.top) << "the rows close the gap";
  EXPECT_EQ(list_->GetScrollRange().cy, 99 * 22 - 2 - 200);
  // Changes to the row it took out no longer reach the list or the window.
  taken->SetFixedHeight(40, true, false);
  taken->SetVisible(false);
  auto [measured, placed] = Pass();
  EXPECT_EQ(measured, 0);
  EXPECT_EQ(placed, 0);
  taken.reset();
  EXPECT_EQ(list_->TakeAt(99), nullptr) << "no such row";
  EXPECT_EQ(list_->GetCount(), 99u);
}

TEST_F(LazyRowsTest, AListAskedForItsEndIsLaidOutThereByItsNextPassOnce) {
  AddRows(100);
  Pass();
  ASSERT_EQ(list_->GetScrollPos().cy, 0);
  const UiRect inner = list_->GetPos();

  AddRows(5);
  list_->EndDownAtNextArrange();
  auto [measured, placed] = Pass();
  EXPECT_TRUE(list_->IsAtEnd());
  EXPECT_EQ(list_->GetScrollRange().cy, 105 * 22 - 2 - 200);
  EXPECT_EQ(Row(104)->GetPos().bottom, inner.bottom);
  EXPECT_TRUE(Row(0)->IsParked());
  EXPECT_EQ(measured, 5) << "only the new rows";
  EXPECT_LE(placed, 11) << "the rows at the end, each once: none where the view was";

  // A position set meanwhile wins over the request.
  list_->EndDownAtNextArrange();
  list_->SetScrollPosY(22 * 10);
  AddRows(1);
  Pass();
  EXPECT_EQ(list_->GetScrollPos().cy, 22 * 10);

  // A hidden list keeps the request until it is laid out again.
  list_->SetVisible(false);
  list_->EndDownAtNextArrange();
  AddRows(3);
  Pass();
  EXPECT_EQ(list_->GetScrollPos().cy, 22 * 10);
  list_->SetVisible(true);
  Pass();
  EXPECT_TRUE(list_->IsAtEnd());
  EXPECT_EQ(Row(108)->GetPos().bottom, inner.bottom);
}

TEST_F(LazyRowsTest, ARowComingIntoViewShowsWhatItHoldsAtItsPlaceAtOnce) {
  // Each row holds a control whose widget records the sizes Qt resizes it to.
  struct ResizeLog : QObject {
    std::vector<QSize> sizes;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize) sizes.push_back(static_cast<QResizeEvent*>(event)->size());
      return false;
    }
  };
  std::vector<std::unique_ptr<ResizeLog>> logs;
  for (int i = 0; i < 100; ++i) {
    auto* row = new ui::VBox();
    row->SetFixedHeight(20, false, false);
    auto* inside = new ui::Control();
    inside->SetFixedHeight(16, false, false);
    row->Add(inside);
    list_->Add(row);
    logs.push_back(std::make_unique<ResizeLog>());
    inside->host()->installEventFilter(logs.back().get());
  }
  Pass();
  // Never shown yet, placed and shown when scrolled into view, or scrolled away and back.
  for (int scroll : {22 * 50, 0}) {
    SCOPED_TRACE(scroll);
    const size_t shown = static_cast<size_t>(scroll / 22);
    for (auto& log : logs) log->sizes.clear();
    list_->SetScrollPosY(scroll);
    ui::Control* inside = dynamic_cast<ui::Box*>(Row(shown))->GetItemAt(0);
    ASSERT_TRUE(inside->host()->isVisible());
    const QSize placed(inside->GetPos().GetWidth(), inside->GetPos().GetHeight());
    EXPECT_EQ(placed.height(), 16);
    // One resize, to its place: shown first and placed after, a text inside was laid out at a
    // stale size before its own.
    EXPECT_LE(logs[shown]->sizes.size(), 1u);
    for (const QSize& size : logs[shown]->sizes) EXPECT_EQ(size, placed);
    EXPECT_EQ(inside->host()->size(), placed);
  }
}

// Rows that only move as the list keeps its end move what they hold with them, laid out as
// before; a row that changed inside while it moves is laid out again.
TEST_F(LazyRowsTest, ARowThatOnlyMovesCarriesItsLayoutAlongAndAChangedOneIsLaidOutAgain) {
  // Each row: a box holding a counted control 30 wide beside one that takes the rest.
  int inner_measures = 0;
  int inner_placements = 0;
  auto add_row = [&] {
    auto* row = new ui::VBox();
    row->SetFixedHeight(20, false, false);
    auto* line = new ui::HBox();
    auto* counted = new CountingRow(20, &inner_measures, &inner_placements);
    counted->SetFixedWidth(30, false, false);
    line->Add(counted);
    line->Add(new ui::Control());
    row->Add(line);
    list_->Add(row);
  };
  auto line_of = [&](size_t i) { return dynamic_cast<ui::Box*>(dynamic_cast<ui::Box*>(Row(i))->GetItemAt(0)); };
  // Where the row's layout puts what it holds.
  auto expect_laid_out = [&](size_t i, int counted_width) {
    SCOPED_TRACE(i);
    const UiRect row = Row(i)->GetPos();
    ui::Box* line = line_of(i);
    EXPECT_EQ(line->GetPos(), row);
    EXPECT_EQ(line->GetItemAt(0)->GetPos(), (UiRect{row.left, row.top, row.left + counted_width, row.bottom}));
    EXPECT_EQ(line->GetItemAt(1)->GetPos(), (UiRect{row.left + counted_width, row.top, row.right, row.bottom}));
  };
  for (int i = 0; i < 100; ++i) add_row();
  list_->EndDownAtNextArrange();
  Pass();
  ASSERT_TRUE(list_->IsAtEnd());

  for (const bool change_one : {false, true}) {
    SCOPED_TRACE(change_one);
    // The row that changes: in view now and after the move.
    const size_t changed = list_->GetCount() - 3;
    if (change_one) line_of(changed)->GetItemAt(0)->SetFixedWidth(50, true, false);
    const int top_before = Row(changed)->GetPos().top;
    inner_measures = 0;
    add_row();
    list_->EndDownAtNextArrange();
    Pass();
    ASSERT_TRUE(list_->IsAtEnd());
    ASSERT_EQ(Row(changed)->GetPos().top, top_before - 22) << "the rows moved up by the new one";
    // The new row is measured and laid out, and so is the changed one; the others only moved.
    EXPECT_EQ(inner_measures, change_one ? 4 : 2);
    for (size_t i = list_->GetCount() - 9; i < list_->GetCount(); ++i) {
      ASSERT_FALSE(Row(i)->IsParked());
      expect_laid_out(i, change_one && i == changed ? 50 : 30);
    }
  }
}

TEST_F(LazyRowsTest, ARichEditsMeasureFollowsItsTextAndWidth) {
  auto* edit = new ui::RichEdit();
  edit->SetMultiLine(true);
  edit->SetReadOnly(true);
  list_->Add(edit);
  Pass();
  const int one_line = edit->GetNaturalSize(200).cy;
  EXPECT_EQ(edit->GetNaturalSize(200).cy, one_line);
  edit->SetText(std::wstring(300, L'字'));
  const int many_lines = edit->GetNaturalSize(200).cy;
  EXPECT_GT(many_lines, one_line * 3);
  EXPECT_GT(edit->GetNaturalSize(100).cy, many_lines) << "narrower, taller";
  EXPECT_EQ(edit->GetNaturalSize(200).cy, many_lines);
  EXPECT_EQ(edit->GetNaturalHeight(200), many_lines);
  EXPECT_EQ(edit->GetNaturalHeight(100), edit->GetNaturalSize(100).cy);
  edit->SetText(L"短");
  EXPECT_EQ(edit->GetNaturalSize(200).cy, one_line);
  EXPECT_LT(edit->GetNaturalSize(-1).cx, 40);
  // The list learnt of the change: the edit's row was measured again.
  Pass();
  EXPECT_EQ(list_->GetScrollRange().cy, 0);
}

}  // namespace
