// A list with a row factory: only the rows in view and a margin exist as controls, whatever the
// number of rows; scrolling shows other rows in the controls made, each placed where its row
// is; a new count or content fills the made rows again and drops those no longer needed; a
// list filled while hidden has its first rows when it shows; the selection follows the rows,
// not the controls that show them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

constexpr int kRowHeight = 20;
// The rows made for the 200 px view: eleven in view (scrolled between rows), five more on each
// side; at the top the margin above goes below.
constexpr size_t kMadeRows = 21;

// A row that counts the rows alive, so a test sees rows dropped or leaked.
class CountedRow : public ui::ListContainerElement {
 public:
  explicit CountedRow(std::shared_ptr<int> alive) : alive_(std::move(alive)) { ++*alive_; }
  ~CountedRow() override { --*alive_; }

 private:
  std::shared_ptr<int> alive_;
};

// Rows "row N" of one height; counts what the list asks of it.
class CountingRowFactory : public ui::RowFactory {
 public:
  explicit CountingRowFactory(size_t count) : count_(count) {}
  size_t GetRowCount() const override { return count_; }
  int GetRowHeight() const override { return kRowHeight; }
  ui::Control* MakeRow() override {
    ++made;
    return new CountedRow(alive);
  }
  void FillRow(ui::Control* row, size_t index) override {
    ++filled;
    dynamic_cast<ui::ListContainerElement*>(row)->SetText(L"row " + std::to_wstring(index));
  }
  void SetCount(size_t count) { count_ = count; }

  int made = 0;
  int filled = 0;
  // Shared with the rows and the test: the test reads it after the list and its factory are gone.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

 private:
  size_t count_;
};

// Rows that show names; counts the fills that changed what a row showed.
class NamedRowFactory : public ui::RowFactory {
 public:
  size_t GetRowCount() const override { return names.size(); }
  int GetRowHeight() const override { return kRowHeight; }
  ui::Control* MakeRow() override { return new ui::ListContainerElement(); }
  void FillRow(ui::Control* row, size_t index) override {
    auto* element = dynamic_cast<ui::ListContainerElement*>(row);
    if (element->GetText() == names[index]) return;
    ++changed;
    element->SetText(names[index]);
  }

  std::vector<std::wstring> names;
  int changed = 0;
};

// A part of a row that tells which rows had it measured (laid out again).
class MeasuredPart : public ui::Control {
 public:
  MeasuredPart(std::vector<const ui::Control*>* measured) : measured_(measured) { SetFixedWidth(40, false, false); }
  ui::UiSize EstimateSize(ui::UiSize available) override {
    measured_->push_back(GetParent());
    return ui::Control::EstimateSize(available);
  }

 private:
  std::vector<const ui::Control*>* measured_;
};

// Rows "row N", each holding a measured part 40 px wide, or as wide as `part_width` says.
class MeasuredRowFactory : public ui::RowFactory {
 public:
  size_t GetRowCount() const override { return 100; }
  int GetRowHeight() const override { return kRowHeight; }
  ui::Control* MakeRow() override {
    auto* row = new ui::ListContainerElement();
    row->Add(new MeasuredPart(&measured));
    return row;
  }
  void FillRow(ui::Control* row, size_t index) override {
    auto* element = dynamic_cast<ui::ListContainerElement*>(row);
    element->SetText(L"row " + std::to_wstring(index));
    const auto width = part_width.find(index);
    element->GetItemAt(0)->SetFixedWidth(width == part_width.end() ? 40 : width->second, true, false);
  }

  std::vector<const ui::Control*> measured;
  std::map<size_t, int> part_width;
};

class MadeRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"made_list.xml", &record_);
    ASSERT_NE(window_, nullptr);
    list_ = dynamic_cast<ui::ListBox*>(window_->FindControl(L"rows"));
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
  }
  CountingRowFactory* Give(size_t count) {
    auto factory = std::make_unique<CountingRowFactory>(count);
    CountingRowFactory* raw = factory.get();
    list_->SetRowFactory(std::move(factory));
    window_->ArrangeNow();
    return raw;
  }
  // A made row stands at its row's place (the margin's outside the view).
  void ExpectPlaced(const ui::Control* row, int index) const {
    EXPECT_EQ(row->GetPos().top, list_->GetPos().top + index * kRowHeight - list_->GetScrollPos().cy) << index;
    EXPECT_EQ(row->GetPos().GetHeight(), kRowHeight) << index;
  }
  // Every made row shows the row the list says, at that row's place; the indices the made
  // rows show, top to bottom.
  std::vector<size_t> CheckedRows() {
    std::vector<size_t> shown;
    for (size_t i = 0; i < list_->GetCount(); ++i) {
      auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i));
      const int index = list_->GetRowIndex(row);
      EXPECT_GE(index, 0);
      EXPECT_EQ(row->GetText(), L"row " + std::to_wstring(index));
      ExpectPlaced(row, index);
      EXPECT_EQ(list_->GetRowControl(static_cast<size_t>(index)), row);
      shown.push_back(static_cast<size_t>(index));
    }
    return shown;
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  ui::ListBox* list_ = nullptr;
};

// The rows of [first, first + count).
std::vector<size_t> Range(size_t first, size_t count) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < count; ++i) rows.push_back(first + i);
  return rows;
}

TEST_F(MadeRowsTest, OnlyTheRowsInViewAndAMarginAreMadeWhateverTheCount) {
  for (size_t count : {size_t{3}, size_t{1000}, size_t{100000}}) {
    SCOPED_TRACE(count);
    CountingRowFactory* factory = Give(count);
    const std::vector<size_t> shown = CheckedRows();
    const size_t expected = std::min(count, kMadeRows);
    EXPECT_EQ(shown, Range(0, expected));
    EXPECT_EQ(factory->made, static_cast<int>(expected));
    EXPECT_EQ(list_->GetScrollRange().cy, std::max(0, static_cast<int>(count) * kRowHeight - 200));
  }
}

TEST_F(MadeRowsTest, ScrollingShowsOtherRowsInTheControlsMadeAndTheMouseFindsThem) {
  CountingRowFactory* factory = Give(1000);
  const int made = factory->made;
  list_->SetScrollPosY(500 * kRowHeight + 7);
  const std::vector<size_t> shown = CheckedRows();
  ASSERT_FALSE(shown.empty());
  EXPECT_LE(shown.front(), 500u);
  EXPECT_GE(shown.back(), 510u);
  EXPECT_LE(shown.size(), 25u);
  EXPECT_LE(factory->made, made + 10) << "the rows made before show the new ones";
  // The point 50 px into the view is on row 500 + (7 + 50) / 20.
  const ui::UiRect view = list_->GetPos();
  ui::Control* hit = window_->FindControl(ui::UiPoint{view.left + 10, view.top + 50});
  EXPECT_EQ(list_->GetRowIndex(hit), 502);

  list_->SetScrollPosY(0);
  EXPECT_EQ(CheckedRows().front(), 0u);
  for (int i = 0; i < 50; ++i) list_->LineDown();
  CheckedRows();
  EXPECT_LE(list_->GetCount(), 25u) << "no row kept past the margin";
}

TEST_F(MadeRowsTest, ANewCountOrContentFillsTheMadeRowsAgainAndDropsTheRest) {
  CountingRowFactory* factory = Give(1000);
  factory->filled = 0;
  list_->RowsChanged();
  window_->ArrangeNow();
  EXPECT_EQ(factory->filled, static_cast<int>(list_->GetCount())) << "each made row once";

  factory->SetCount(2);
  list_->RowsChanged();
  window_->ArrangeNow();
  EXPECT_EQ(CheckedRows(), Range(0, 2));
  EXPECT_EQ(list_->GetScrollRange().cy, 0);

  factory->SetCount(0);
  list_->RowsChanged();
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetCount(), 0u);

  factory->SetCount(40);
  list_->RowsChanged();
  window_->ArrangeNow();
  EXPECT_EQ(CheckedRows(), Range(0, kMadeRows));

  factory->filled = 0;
  list_->RowChanged(3);
  list_->RowChanged(39);  // not made: nothing to fill
  EXPECT_EQ(factory->filled, 1);
}

TEST_F(MadeRowsTest, AListFilledWhileHiddenHasItsFirstRowsWhenItShows) {
  CountingRowFactory* factory = Give(0);
  list_->SetVisible(false);
  window_->ArrangeNow();
  factory->SetCount(100);
  factory->filled = 0;
  for (int i = 0; i < 50; ++i) list_->RowsChanged();
  EXPECT_EQ(list_->GetCount(), 0u) << "made once the changes are over";
  ASSERT_TRUE(ui::testing::WaitFor([&] { return list_->GetCount() >= 10u; }))
      << "made before any pass places them";
  EXPECT_EQ(factory->filled, static_cast<int>(list_->GetCount())) << "each row filled once for fifty changes";
  const int made = factory->made;
  list_->SetVisible(true);
  window_->ArrangeNow();
  EXPECT_EQ(CheckedRows(), Range(0, kMadeRows));
  EXPECT_EQ(factory->made, made) << "the rows made while hidden are the ones shown";
}

// Tasks that keep the loop busy: each posts the next, as replies arriving one after another do,
// up to `limit`; the loop is never idle while they run.
class TaskStream {
 public:
  explicit TaskStream(int limit) : limit_(limit) { Post(); }
  ~TaskStream() { *stopped_ = true; }
  int run() const { return *run_; }
  bool running() const { return *run_ < limit_; }

 private:
  void Post() {
    QMetaObject::invokeMethod(qApp, [this, stopped = stopped_] {
      if (*stopped) return;
      if (++*run_ < limit_) Post();
    }, Qt::QueuedConnection);
  }
  int limit_;
  std::shared_ptr<int> run_ = std::make_shared<int>(0);
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
};

TEST_F(MadeRowsTest, RowsAreMadeWhileAStreamOfTasksKeepsTheLoopBusy) {
  struct Case {
    const char* name;
    bool shown;
  };
  for (const Case& c : {Case{"shown", true}, Case{"hidden", false}}) {
    SCOPED_TRACE(c.name);
    CountingRowFactory* factory = Give(0);
    list_->SetVisible(c.shown);
    window_->ArrangeNow();
    ASSERT_EQ(list_->GetCount(), 0u);
    const TaskStream stream(200000);
    ASSERT_TRUE(ui::testing::WaitFor([&] { return stream.run() > 10; }));
    factory->SetCount(100);
    for (int i = 0; i < 20; ++i) list_->RowsChanged();
    EXPECT_EQ(list_->GetCount(), 0u) << "made once the changes are over";
    ASSERT_TRUE(ui::testing::WaitFor([&] { return list_->GetCount() >= 10u || !stream.running(); }));
    EXPECT_TRUE(stream.running()) << "rows made only once the loop went idle";
    EXPECT_GE(list_->GetCount(), 10u);
    EXPECT_EQ(factory->filled, static_cast<int>(list_->GetCount())) << "each row filled once for twenty changes";
  }
}

TEST_F(MadeRowsTest, TheSelectionFollowsTheRowNotTheControlShowingIt) {
  Give(1000);
  ui::EventArgs last;
  list_->AttachSelect([&](ui::EventArgs* e) {
    last = *e;
    return true;
  });
  ASSERT_TRUE(list_->SelectItem(700));
  EXPECT_EQ(list_->GetCurSel(), 700);
  EXPECT_EQ(last.wParam, 700u);
  auto* selected = dynamic_cast<ui::ListContainerElement*>(list_->GetRowControl(700));
  ASSERT_NE(selected, nullptr) << "selecting scrolls the row into view";
  EXPECT_TRUE(selected->IsSelected());
  EXPECT_FALSE(list_->SelectItem(1000));

  list_->SetScrollPosY(0);
  for (size_t i = 0; i < list_->GetCount(); ++i) {
    EXPECT_FALSE(dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i))->IsSelected()) << i;
  }
  // A click on a made row selects the row it shows.
  auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetRowControl(4));
  ASSERT_NE(row, nullptr);
  row->Activate();
  EXPECT_EQ(list_->GetCurSel(), 4);
  EXPECT_TRUE(row->IsSelected());
}

TEST_F(MadeRowsTest, WithoutAFactoryTheListHoldsItsOwnChildrenAgain) {
  Give(1000);
  list_->SetRowFactory(nullptr);
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetCount(), 0u);
  EXPECT_EQ(list_->GetRowFactory(), nullptr);
  list_->Add(new ui::ListContainerElement());
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetCount(), 1u);
  EXPECT_EQ(list_->GetRowIndex(list_->GetItemAt(0)), -1);
}

}  // namespace

TEST_F(MadeRowsTest, MovedRowsKeepTheirControlsAndOnlyNewRowsAreFilledAnew) {
  auto owned = std::make_unique<NamedRowFactory>();
  NamedRowFactory* factory = owned.get();
  for (wchar_t c = L'a'; c <= L't'; ++c) factory->names.push_back(std::wstring(1, c));
  list_->SetRowFactory(std::move(owned));
  window_->ArrangeNow();
  ASSERT_EQ(list_->GetCount(), 20u);
  ui::Control* shows_c = list_->GetRowControl(2);
  ASSERT_NE(shows_c, nullptr);

  // "new" comes first and "e" goes: every other row moves down by one, or stays once past "e".
  std::vector<std::wstring> next = {L"new"};
  std::vector<std::optional<size_t>> moves;
  for (size_t i = 0; i < factory->names.size(); ++i) {
    if (factory->names[i] == L"e") {
      moves.push_back(std::nullopt);
      continue;
    }
    moves.push_back(next.size());
    next.push_back(factory->names[i]);
  }
  factory->names = next;
  factory->changed = 0;
  list_->RowsMoved(moves);
  window_->ArrangeNow();

  EXPECT_EQ(list_->GetRowControl(3), shows_c) << "the row of c followed it";
  EXPECT_EQ(factory->changed, 1) << "only the new row was filled with another name";
  EXPECT_EQ(list_->GetCount(), 20u);
  for (size_t i = 0; i < list_->GetCount(); ++i) {
    auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i));
    const int index = list_->GetRowIndex(row);
    ASSERT_GE(index, 0);
    EXPECT_EQ(row->GetText(), factory->names[static_cast<size_t>(index)]);
    ExpectPlaced(row, index);
  }

  // A row inserted above it and one removed above it: the row of c follows each.
  factory->names.insert(factory->names.begin(), L"top");
  list_->RowInserted(0);
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetRowControl(4), shows_c);
  factory->names.erase(factory->names.begin() + 1);
  list_->RowRemoved(1);
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetRowControl(3), shows_c);
  for (size_t i = 0; i < list_->GetCount(); ++i) {
    auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i));
    EXPECT_EQ(row->GetText(), factory->names[static_cast<size_t>(list_->GetRowIndex(row))]);
  }

  // Moves that name no place (a list emptied) leave no row behind.
  factory->names.clear();
  list_->RowsMoved(std::vector<std::optional<size_t>>(moves.size()));
  window_->ArrangeNow();
  EXPECT_EQ(list_->GetCount(), 0u);
}

TEST_F(MadeRowsTest, ScrollingFarShowsEachRowInARecycledControlAndLeaksNone) {
  CountingRowFactory* factory = Give(100000);
  // Jumps both ways over the whole list, then pages down a stretch and the bar's end.
  for (const int y : {1999990, 40, 1234567, 20 * 99990 + 3, 700000, 0}) {
    SCOPED_TRACE(y);
    list_->SetScrollPosY(y);
    const std::vector<size_t> shown = CheckedRows();
    ASSERT_FALSE(shown.empty());
    const size_t top = static_cast<size_t>(list_->GetScrollPos().cy / kRowHeight);
    EXPECT_LE(shown.front(), top);
    EXPECT_GE(shown.back(), std::min<size_t>(99999, top + 10));
    EXPECT_EQ(*factory->alive, static_cast<int>(list_->GetCount())) << "every row made is in the list or gone";
  }
  for (int i = 0; i < 200; ++i) list_->PageDown();
  CheckedRows();
  list_->EndDown(true, false);
  EXPECT_EQ(CheckedRows().back(), 99999u);
  EXPECT_EQ(list_->GetScrollPos().cy, 100000 * kRowHeight - 200);
  EXPECT_EQ(factory->made, static_cast<int>(kMadeRows)) << "scrolling shows rows in the controls made, not new ones";
  EXPECT_EQ(*factory->alive, static_cast<int>(kMadeRows));
  const std::shared_ptr<int> alive = factory->alive;
  window_->DestroyWindow();
  window_ = nullptr;
  EXPECT_EQ(*alive, 0) << "the window's end takes the rows made along";
}

// Rows "n0", "n1"... changed while the list is scrolled far down and a row is selected: each
// change says what it did (moves, an insertion, a removal, a new count), and afterwards every
// made row shows its own row at its place, and the selection stays on the row it was on.
TEST_F(MadeRowsTest, ChangesWhileScrolledKeepRowsInPlaceAndTheSelectionOnItsRow) {
  struct Case {
    const char* what;
    // Changes the names and tells the list; the selected row's new index (-1: none).
    std::function<int(NamedRowFactory&, ui::ListBox&)> change;
  };
  constexpr size_t kSelected = 505;
  const std::vector<Case> cases = {
      {"inserted above", [](NamedRowFactory& f, ui::ListBox& l) {
         f.names.insert(f.names.begin(), L"new");
         l.RowInserted(0);
         return 506;
       }},
      {"inserted below", [](NamedRowFactory& f, ui::ListBox& l) {
         f.names.insert(f.names.begin() + 700, L"new");
         l.RowInserted(700);
         return 505;
       }},
      {"removed above", [](NamedRowFactory& f, ui::ListBox& l) {
         f.names.erase(f.names.begin() + 3);
         l.RowRemoved(3);
         return 504;
       }},
      {"itself removed", [](NamedRowFactory& f, ui::ListBox& l) {
         f.names.erase(f.names.begin() + kSelected);
         l.RowRemoved(kSelected);
         return -1;
       }},
      {"all reversed", [](NamedRowFactory& f, ui::ListBox& l) {
         std::reverse(f.names.begin(), f.names.end());
         std::vector<std::optional<size_t>> moves;
         for (size_t i = 0; i < f.names.size(); ++i) moves.push_back(f.names.size() - 1 - i);
         l.RowsMoved(moves);
         return static_cast<int>(f.names.size() - 1 - kSelected);
       }},
      {"moved and thinned", [](NamedRowFactory& f, ui::ListBox& l) {
         // Every other row goes; the rest close up.
         std::vector<std::wstring> kept;
         std::vector<std::optional<size_t>> moves;
         for (size_t i = 0; i < f.names.size(); ++i) {
           moves.push_back(i % 2 ? std::optional<size_t>(kept.size()) : std::nullopt);
           if (i % 2) kept.push_back(f.names[i]);
         }
         f.names = kept;
         l.RowsMoved(moves);
         return static_cast<int>(kSelected / 2);
       }},
      {"count shrunk past it", [](NamedRowFactory& f, ui::ListBox& l) {
         f.names.resize(300);
         l.RowsChanged();
         return -1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owned = std::make_unique<NamedRowFactory>();
    NamedRowFactory* factory = owned.get();
    for (size_t i = 0; i < 1000; ++i) factory->names.push_back(L"n" + std::to_wstring(i));
    list_->SetRowFactory(std::move(owned));
    window_->ArrangeNow();
    list_->SetScrollPosY(500 * kRowHeight);
    ASSERT_TRUE(list_->SelectItem(static_cast<int>(kSelected), false, false));
    const std::wstring selected_name = factory->names[kSelected];

    const int expected = c.change(*factory, *list_);
    window_->ArrangeNow();

    EXPECT_EQ(list_->GetCurSel(), expected);
    if (expected >= 0) EXPECT_EQ(factory->names[static_cast<size_t>(expected)], selected_name);
    ASSERT_GT(list_->GetCount(), 0u);
    for (size_t i = 0; i < list_->GetCount(); ++i) {
      auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(i));
      const int index = list_->GetRowIndex(row);
      ASSERT_GE(index, 0);
      ASSERT_LT(static_cast<size_t>(index), factory->names.size());
      EXPECT_EQ(row->GetText(), factory->names[static_cast<size_t>(index)]);
      ExpectPlaced(row, index);
      EXPECT_EQ(row->IsSelected(), index == expected) << index;
    }
    // The selection still follows its row as the list scrolls it out and back.
    if (expected >= 0) {
      list_->SetScrollPosY(0);
      list_->EnsureVisible(expected);
      auto* row = dynamic_cast<ui::ListContainerElement*>(list_->GetRowControl(static_cast<size_t>(expected)));
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(row->IsSelected());
      EXPECT_EQ(row->GetText(), selected_name);
    }
  }
}

// A layout pass lays out again only the made rows that asked for it or moved: a list shown
// again, a pass for a change elsewhere or rows filled again with what they showed measure none.
TEST_F(MadeRowsTest, RowsLeftAsTheyWereAreNotLaidOutAgain) {
  auto owned = std::make_unique<MeasuredRowFactory>();
  MeasuredRowFactory* factory = owned.get();
  list_->SetRowFactory(std::move(owned));
  window_->ArrangeNow();
  ASSERT_EQ(list_->GetCount(), kMadeRows);
  ASSERT_FALSE(factory->measured.empty()) << "the first pass lays every row out";
  auto part_of = [&](size_t index) { return dynamic_cast<ui::Box*>(list_->GetRowControl(index))->GetItemAt(0); };

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<size_t> laid_out;  // the rows measured again
  };
  const std::vector<Case> cases = {
      {"a pass for the list itself", [&] { list_->Arrange(); }, {}},
      {"hidden and shown again", [&] {
         list_->SetVisible(false);
         window_->ArrangeNow();
         list_->SetVisible(true);
       }, {}},
      {"rows filled again with what they showed", [&] { list_->RowsChanged(); }, {}},
      {"a row filled with a narrower part", [&] {
         factory->part_width[3] = 30;
         list_->RowChanged(3);
       }, {3}},
      {"a part inside a row resized", [&] { part_of(5)->SetFixedWidth(20, true, false); }, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    factory->measured.clear();
    c.change();
    window_->ArrangeNow();
    std::vector<size_t> laid_out;
    for (const ui::Control* row : factory->measured) laid_out.push_back(static_cast<size_t>(list_->GetRowIndex(row)));
    std::sort(laid_out.begin(), laid_out.end());
    laid_out.erase(std::unique(laid_out.begin(), laid_out.end()), laid_out.end());
    EXPECT_EQ(laid_out, c.laid_out);
    CheckedRows();
  }
  EXPECT_EQ(part_of(3)->GetPos().GetWidth(), 30) << "the rows asking for a layout got it";
  EXPECT_EQ(part_of(5)->GetPos().GetWidth(), 20);
  EXPECT_EQ(part_of(6)->GetPos().GetWidth(), 40);
}
