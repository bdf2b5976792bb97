// A list whose row factory gives rows of varying height: only the rows in view and a margin are
// made, each measured once and placed where the heights above it put it; a made control shows
// only rows of its kind; rows inserted above the view, or rows above it whose height changes,
// leave the view on the same rows; a row changed is measured again and moves the rows below;
// the list's own children stand above the rows; rows are measured once per width.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

constexpr int kEstimate = 30;

class TallRow : public ui::ListContainerElement {};
class ShortRow : public ui::ListContainerElement {};

// Rows "row N" of given heights; even rows are tall rows, odd ones short rows (two kinds).
class HeightsFactory : public ui::RowFactory {
 public:
  explicit HeightsFactory(std::vector<int> heights) : heights(std::move(heights)) {
    for (size_t i = 0; i < this->heights.size(); ++i) names.push_back(L"row " + std::to_wstring(i));
  }
  size_t GetRowCount() const override { return heights.size(); }
  int GetRowHeight() const override { return kEstimate; }
  bool HasVaryingHeights() const override { return true; }
  int GetRowKind(size_t index) const override { return static_cast<int>(index % 2); }
  ui::Control* MakeRowOfKind(int kind) override {
    ++made;
    if (kind == 0) return new TallRow;
    return new ShortRow;
  }
  void FillRow(ui::Control* row, size_t index) override {
    ++filled;
    auto* element = dynamic_cast<ui::ListContainerElement*>(row);
    element->SetText(names[index]);
    element->SetFixedHeight(heights[index], true, false);
  }
  void Insert(size_t at, int height) {
    heights.insert(heights.begin() + static_cast<long>(at), height);
    names.insert(names.begin() + static_cast<long>(at), L"new " + std::to_wstring(at));
  }

  std::vector<int> heights;
  std::vector<std::wstring> names;
  int made = 0;
  int filled = 0;
};

class VaryingRowsTest : public ui_test::BasicWindowTest {
 protected:
  VaryingRowsTest() : BasicWindowTest(L"made_list.xml") {}
  void SetUp() override {
    BasicWindowTest::SetUp();
    list_ = dynamic_cast<ui::ListBox*>(Find(L"rows"));
    ASSERT_NE(list_, nullptr);
  }
  HeightsFactory* Give(std::vector<int> heights) {
    auto factory = std::make_unique<HeightsFactory>(std::move(heights));
    HeightsFactory* raw = factory.get();
    list_->SetRowFactory(std::move(factory));
    window_->ArrangeNow();
    return raw;
  }
  // The made rows, top to bottom: each shows its row's name, in a control of its kind, as
  // high as its row and right below the row before it (the rows made are consecutive).
  std::vector<size_t> CheckedRows(const HeightsFactory& factory) {
    std::vector<size_t> shown;
    int expected_top = 0;
    for (size_t i = 0; i < list_->GetCount(); ++i) {
      auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i));
      const int index = list_->GetRowIndex(row);
      if (index < 0) {
        EXPECT_TRUE(row->IsParked() || dynamic_cast<TallRow*>(row) == nullptr && dynamic_cast<ShortRow*>(row) == nullptr)
            << "a spare control kept aside shows nothing";
        continue;
      }
      const size_t at = static_cast<size_t>(index);
      EXPECT_EQ(row->GetText(), factory.names[at]);
      EXPECT_EQ(at % 2 == 0, dynamic_cast<TallRow*>(row) != nullptr) << "a control shows rows of its kind";
      EXPECT_EQ(row->GetPos().GetHeight(), factory.heights[at]) << at;
      if (!shown.empty()) {
        EXPECT_EQ(shown.back() + 1, at);
        EXPECT_EQ(row->GetPos().top, expected_top) << at;
      }
      EXPECT_EQ(list_->GetRowTop(at), row->GetPos().top - list_->GetPos().top + list_->GetScrollPos().cy) << at;
      expected_top = row->GetPos().bottom;
      shown.push_back(at);
    }
    return shown;
  }
  // The screen top of the control showing row `index` (made), or INT_MIN.
  int ScreenTop(size_t index) const {
    const ui::Control* row = list_->GetRowControl(index);
    return row ? row->GetPos().top : INT_MIN;
  }

  ui::ListBox* list_ = nullptr;
};

// Heights 10, 40, 70, 10, 40, 70, …
std::vector<int> Heights(size_t count) {
  std::vector<int> heights;
  for (size_t i = 0; i < count; ++i) heights.push_back(10 + static_cast<int>(i % 3) * 30);
  return heights;
}

TEST_F(VaryingRowsTest, OnlyRowsNearTheViewAreMadeEachAsHighAsItsRowAndRecycledByKind) {
  HeightsFactory* factory = Give(Heights(10000));
  std::vector<size_t> shown = CheckedRows(*factory);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0u);
  EXPECT_LE(shown.size(), 20u) << "a 200 px view of rows 40 px high on average";
  // Unmade rows count at the estimate: the range is what the measured and estimated rows make.
  EXPECT_EQ(list_->GetRowHeightAt(9000), kEstimate);
  EXPECT_EQ(list_->GetScrollRange().cy, list_->GetRowTop(9999) + kEstimate - 200);
  EXPECT_GT(list_->GetScrollRange().cy, 9000 * kEstimate);

  const int made = factory->made;
  for (int step = 0; step < 300; ++step) list_->LineDown();
  window_->ArrangeNow();
  shown = CheckedRows(*factory);
  EXPECT_GT(shown.front(), 100u);
  EXPECT_LE(list_->GetCount(), 24u) << "no row kept past the margin but two spares of each kind";
  EXPECT_LE(factory->made, made + 4) << "scrolled out, a row's control shows the next row of its kind";
  // The mouse finds the row drawn at a point.
  const ui::Control* top_row = list_->GetRowControl(shown[4]);
  ASSERT_NE(top_row, nullptr);
  const ui::UiPoint inside{top_row->GetPos().left + 5, top_row->GetPos().top + 2};
  if (top_row->GetPos().top >= list_->GetPos().top) {
    EXPECT_EQ(list_->GetRowIndex(window_->FindControl(inside)), static_cast<int>(shown[4]));
  }

  // At the end every row in view is measured: the range ends with the last row's bottom.
  list_->ScrollToEnd();
  window_->ArrangeNow();
  shown = CheckedRows(*factory);
  EXPECT_EQ(shown.back(), 9999u);
  const ui::Control* last = list_->GetRowControl(9999);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetPos().bottom, list_->GetPos().bottom) << "the newest row at the bottom of the view";
}

TEST_F(VaryingRowsTest, RowsInsertedAboveOrMeasuredOtherwiseAboveLeaveTheViewOnItsRows) {
  struct Case {
    const char* what;
    void (*change)(HeightsFactory&, ui::ListBox&);
  };
  const Case cases[] = {
      {"a page inserted at the top", [](HeightsFactory& f, ui::ListBox& l) {
         for (int i = 0; i < 20; ++i) {
           f.Insert(0, 25 + i);
           l.RowInserted(0);
         }
       }},
      {"a page inserted at the top at once", [](HeightsFactory& f, ui::ListBox& l) {
         for (int i = 0; i < 20; ++i) f.Insert(0, 25 + i);
         l.RowsInserted(0, 20);
       }},
      {"rows above change height", [](HeightsFactory& f, ui::ListBox& l) {
         for (size_t i = 480; i < 500; ++i) {
           f.heights[i] += 17;
           l.RowChanged(i);
         }
       }},
      {"every row's content changes", [](HeightsFactory& f, ui::ListBox& l) {
         for (int& h : f.heights) h += 3;
         l.RowsChanged();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeightsFactory* factory = Give(Heights(1000));
    // Row 500 at the view's top, 5 px into it, the rows above measured on the way.
    list_->EnsureRowVisible(500);
    list_->SetScrollPosY(list_->GetRowTop(500) + 5);
    window_->ArrangeNow();
    const std::wstring name = factory->names[500];
    const int top = ScreenTop(500);
    ASSERT_EQ(top, list_->GetPos().top - 5);

    c.change(*factory, *list_);
    window_->ArrangeNow();

    size_t now = 0;
    while (now < factory->names.size() && factory->names[now] != name) ++now;
    ASSERT_LT(now, factory->names.size());
    EXPECT_EQ(ScreenTop(now), top) << "the same row where it was";
    CheckedRows(*factory);
  }
}

TEST_F(VaryingRowsTest, ARowChangedIsMeasuredAgainAndMovesTheRowsBelow) {
  HeightsFactory* factory = Give(Heights(50));
  const int below = ScreenTop(3);
  ASSERT_NE(below, INT_MIN);
  factory->filled = 0;
  factory->heights[1] += 25;
  list_->RowChanged(1);
  window_->ArrangeNow();
  EXPECT_EQ(factory->filled, 1) << "only that row filled again";
  EXPECT_EQ(ScreenTop(3), below + 25);
  CheckedRows(*factory);
  // Removed, the rows below close up; the others keep their measures (filled no more).
  factory->filled = 0;
  factory->heights.erase(factory->heights.begin() + 1);
  factory->names.erase(factory->names.begin() + 1);
  list_->RowRemoved(1);
  window_->ArrangeNow();
  EXPECT_EQ(ScreenTop(2), below - 40);
  CheckedRows(*factory);
}

}  // namespace

namespace {

// The list's own children stand above the rows (a load-more cell) and scroll with them, shown
// when added to a list at its top; they move the rows below them as a plain list's children do.
TEST_F(VaryingRowsTest, TheListsOwnChildrenStandAboveTheRowsAndScrollWithThem) {
  HeightsFactory* factory = Give(Heights(100));
  auto* cell = new ui::ListContainerElement;
  cell->SetFixedHeight(50, false, false);
  list_->AddAt(cell, 0);
  window_->ArrangeNow();
  EXPECT_EQ(cell->GetPos().top, list_->GetPos().top);
  EXPECT_EQ(ScreenTop(0), list_->GetPos().top + 50) << "the first row below the cell";
  EXPECT_EQ(list_->GetRowTop(0), 50);
  CheckedRows(*factory);

  list_->SetScrollPosY(list_->GetRowTop(40));
  window_->ArrangeNow();
  const int top = ScreenTop(40);
  ASSERT_EQ(top, list_->GetPos().top);
  list_->Remove(cell);
  auto* taller = new ui::ListContainerElement;
  taller->SetFixedHeight(80, false, false);
  list_->AddAt(taller, 0);
  window_->ArrangeNow();
  EXPECT_EQ(ScreenTop(40), top + 30) << "a taller header moves the rows, as in a plain list";
  factory->Insert(0, 33);
  list_->RowInserted(0);
  window_->ArrangeNow();
  EXPECT_EQ(ScreenTop(41), top + 30) << "a row inserted above does not";
  list_->SetScrollPosY(0);
  EXPECT_EQ(taller->GetPos().top, list_->GetPos().top);
  EXPECT_EQ(ScreenTop(0), list_->GetPos().top + 80);
}

}  // namespace

namespace {

// A row as high as 6000 / its width (a text that wraps), counting its measures.
class WrappingRow : public ui::ListContainerElement {
 public:
  explicit WrappingRow(int* measures) : measures_(measures) {}
  ui::UiSize EstimateSize(ui::UiSize available) override {
    ++*measures_;
    return ui::UiSize{available.cx, 6000 / std::max(1, available.cx)};
  }

 private:
  int* measures_;
};

class WrappingFactory : public ui::RowFactory {
 public:
  size_t GetRowCount() const override { return 1000; }
  int GetRowHeight() const override { return kEstimate; }
  bool HasVaryingHeights() const override { return true; }
  ui::Control* MakeRow() override { return new WrappingRow(&measures); }
  void FillRow(ui::Control* row, size_t index) override {
    dynamic_cast<ui::ListContainerElement*>(row)->SetText(L"row " + std::to_wstring(index));
  }
  int measures = 0;
};

TEST_F(VaryingRowsTest, EachRowIsMeasuredOncePerWidthAndANewWidthMeasuresTheMadeRowsAgain) {
  auto owned = std::make_unique<WrappingFactory>();
  WrappingFactory* factory = owned.get();
  list_->SetRowFactory(std::move(owned));
  window_->ArrangeNow();
  list_->SetScrollPosY(list_->GetRowTop(500));
  window_->ArrangeNow();
  const ui::Control* row = list_->GetRowControl(500);
  ASSERT_NE(row, nullptr);
  const int wide = row->GetPos().GetWidth();
  EXPECT_EQ(row->GetPos().GetHeight(), 6000 / wide);
  // Passes that change nothing measure nothing.
  factory->measures = 0;
  for (int i = 0; i < 3; ++i) {
    list_->Arrange();
    window_->ArrangeNow();
  }
  EXPECT_EQ(factory->measures, 0);
  // Narrower: the made rows are measured again at the new width, taller; the view stays on its row.
  const int top = row->GetPos().top;
  list_->SetFixedWidth(200, true, false);
  window_->ArrangeNow();
  row = list_->GetRowControl(500);
  ASSERT_NE(row, nullptr);
  const int narrow = row->GetPos().GetWidth();
  ASSERT_LT(narrow, wide);
  EXPECT_EQ(row->GetPos().GetHeight(), 6000 / narrow);
  EXPECT_EQ(row->GetPos().top, top);
  EXPECT_GT(factory->measures, 0);
  EXPECT_LE(static_cast<size_t>(factory->measures), 3 * list_->GetCount()) << "the made rows only, a few rounds at most";
}

}  // namespace
