// The private-chat window's tab layout and merge rows (offscreen): every page of a tab box laid
// out by CustomLayout gets its place, shown or hidden; a merge row's unread badge and its
// close button under the mouse.
#include <gtest/gtest.h>

#include <string>

#include "im/session/custom_layout.h"
#include "im/session/merge_item.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

// Drives real controls in a test window and compares their rectangles, texts and visibility with
// fixed expectations. The fixture opens a new window for each test; the tests add their controls
// under its root and force a layout with ArrangeNow before reading positions. Layout is checked
// twice, through a TabBox that owns a CustomLayout and by calling PlacePage directly with a known
// room. The row test feeds simulated mouse moves and pumps events with RunUntil until the visible
// state follows. Wide strings are turned into UTF-8 here so that comparisons can use plain
// literals and failures print readably.
std::string Utf8(const std::wstring& text) { return nbase::WideToUTF8(text); }

class SessionTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = shell_ui_test::OpenTestWindow(L"SessionTabsTest", L"SessionTabsTest");
    ASSERT_NE(window_, nullptr);
    // A known size, laid out at once, gives the tests' controls room before any of them is added.
    window_->Resize(500, 400, false);
    window_->ArrangeNow();
  }
  void TearDown() override { window_->DestroyWindow(); }

  shell_ui_test::TestWindowEx* window_ = nullptr;
};

TEST_F(SessionTabsTest, EveryPageOfTheTabBoxGetsTheSamePlaceShownOrHidden) {
  auto* tabs = new ui::TabBox(new nim_comp::CustomLayout);
  window_->GetRoot()->Add(tabs);
  tabs->SetAttribute(L"padding", L"4,6,4,6");
  for (int i = 0; i < 3; ++i) tabs->Add(new ui::VBox);
  // Selecting the last page leaves pages 0 and 1 hidden, so the loop below covers both states.
  ASSERT_TRUE(tabs->SelectItem(2));
  window_->ArrangeNow();
  const ui::UiRect box = tabs->GetPos();
  // Guards the comparisons below: a box that was never laid out could not show that its pages fill
  // it.
  ASSERT_GT(box.GetWidth(), 100);
  for (int i = 0; i < 3; ++i) {
    ui::Control* page = tabs->GetItemAt(static_cast<size_t>(i));
    EXPECT_EQ(page->IsVisible(), i == 2) << i;
    // The page's place is the box less its padding of 4 at the sides and 6 above and below, the
    // same for hidden pages as for the shown one.
    const ui::UiRect pos = page->GetPos();
    EXPECT_EQ(pos.left, box.left + 4) << i;
    EXPECT_EQ(pos.top, box.top + 6) << i;
    EXPECT_EQ(pos.right, box.right - 4) << i;
    EXPECT_EQ(pos.bottom, box.bottom - 6) << i;
  }
  // Switching needs no layout: the page shown next is in its place already.
  ASSERT_TRUE(tabs->SelectItem(0));
  EXPECT_EQ(tabs->GetItemAt(0)->GetPos().left, box.left + 4);
}

TEST_F(SessionTabsTest, APageIsSizedClampedAndAlignedAsAFloatingChild) {
  // The room starts at 10, 20 rather than at the origin, so a placement that forgets the offset
  // fails. Margins shrink it: 10+5=15 and 310-7=303. Centring rounds down: (300-101)/2=99 gives
  // left 109, and (200-51)/2=74 gives top 94. A minimum wins over both the fixed size and the
  // room: 400 becomes 420, so the right edge is 430, past the room's 310. A maximum cuts a
  // stretched page: 300 becomes 120, so right is 130.
  const ui::UiRect room{10, 20, 310, 220};  // 300 by 200
  struct Case {
    const char* what;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    ui::UiRect placed;
  } cases[] = {
      {"stretch", {}, {10, 20, 310, 220}},
      {"margins", {{L"margin", L"5,6,7,8"}}, {15, 26, 303, 212}},
      {"fixed, left and top", {{L"width", L"100"}, {L"height", L"50"}}, {10, 20, 110, 70}},
      {"fixed, right and bottom",
       {{L"width", L"100"}, {L"height", L"50"}, {L"halign", L"right"}, {L"valign", L"bottom"}},
       {210, 170, 310, 220}},
      {"fixed, centred", {{L"width", L"101"}, {L"height", L"51"}, {L"halign", L"center"}, {L"valign", L"center"}},
       {109, 94, 210, 145}},
      {"at least the minimum", {{L"width", L"400"}, {L"minwidth", L"420"}, {L"height", L"10"}, {L"minheight", L"30"}},
       {10, 20, 430, 50}},
      {"at most the maximum", {{L"maxwidth", L"120"}, {L"maxheight", L"90"}}, {10, 20, 130, 110}},
  };
  for (const Case& c : cases) {
    auto* page = new ui::Box;
    window_->GetRoot()->Add(page);
    for (const auto& [name, value] : c.attributes) page->SetAttribute(name, value);
    // The returned size is that of the placed rectangle, without margins: the margins case yields
    // 288 by 186, not 300 by 200.
    const ui::UiSize size = nim_comp::CustomLayout::PlacePage(page, room);
    const ui::UiRect pos = page->GetPos();
    EXPECT_EQ(pos.left, c.placed.left) << c.what;
    EXPECT_EQ(pos.top, c.placed.top) << c.what;
    EXPECT_EQ(pos.right, c.placed.right) << c.what;
    EXPECT_EQ(pos.bottom, c.placed.bottom) << c.what;
    EXPECT_EQ(size.cx, c.placed.GetWidth()) << c.what;
    EXPECT_EQ(size.cy, c.placed.GetHeight()) << c.what;
    // Each case starts without the previous case's page under the root.
    window_->GetRoot()->Remove(page);
  }
  // An auto-sized page wider than the room is measured again at the room's width, and stays
  // auto-sized.
  auto* wide = new ui::VBox;
  window_->GetRoot()->Add(wide);
  wide->SetAttribute(L"width", L"auto");
  wide->SetAttribute(L"height", L"auto");
  auto* label = new ui::Label;
  label->SetAttribute(L"width", L"auto");
  label->SetAttribute(L"height", L"auto");
  label->SetText(std::wstring(120, L'字'));
  wide->Add(label);
  // Makes sure the label really wants more than the room's 300 when given 2000, otherwise the
  // measuring at the narrower width would not be reached.
  ASSERT_GT(wide->EstimateSize({2000, 2000}).cx, 300);
  const ui::UiSize placed = nim_comp::CustomLayout::PlacePage(wide, room);
  EXPECT_EQ(placed.cx, 300);
  EXPECT_EQ(wide->GetPos().GetWidth(), 300);
  // The 300 must not be left behind as a fixed width, or the page would no longer follow its
  // content or a different room later.
  EXPECT_EQ(wide->GetFixedWidth(), ui::DUI_LENGTH_AUTO);
  window_->GetRoot()->Remove(wide);

  // Without pages nothing is needed.
  nim_comp::CustomLayout layout;
  const ui::UiSize none = layout.ArrangeChild({}, room);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
}

TEST_F(SessionTabsTest, TheMergeRowsBadgeCountsToNinetyNineAndGivesWayToCloseUnderTheMouse) {
  auto* list = new ui::ListBox;
  window_->GetRoot()->Add(list);
  auto* row = new session::MergeItem;
  // The row's sub-controls come from this layout file, so it has to be filled before they can be
  // looked up by name.
  ui::GlobalManager::FillBox(row, L"session/merge_item.xml");
  list->Add(row);
  row->InitControl("peer_account");
  window_->ArrangeNow();
  EXPECT_EQ(Utf8(row->GetName()), "peer_account");
  auto* badge = dynamic_cast<ui::Label*>(row->FindSubControl(L"merge_item_unread"));
  ui::Control* close = row->FindSubControl(L"merge_item_close");
  auto* name = dynamic_cast<ui::Label*>(row->FindSubControl(L"merge_item_name"));
  ASSERT_TRUE(badge && close && name);
  EXPECT_EQ(Utf8(name->GetText()), "peer_account");  // no card yet: his account
  row->SetTitle(L"小明");
  EXPECT_EQ(Utf8(name->GetText()), "小明");

  // A null text means the badge must be hidden. 99 and 100 are the two sides of the limit, and -3
  // follows 12345 so that the badge has to go from shown to hidden. GetUnread still returns the
  // raw number, 12345 or -3, since only the display is capped.
  const std::pair<int, const char*> cases[] = {{0, nullptr}, {1, "1"}, {99, "99"}, {100, "99+"}, {12345, "99+"}, {-3, nullptr}};
  for (const auto& [count, text] : cases) {
    row->SetUnread(count);
    EXPECT_EQ(row->GetUnread(), count);
    EXPECT_EQ(badge->IsVisible(), text != nullptr) << count;
    if (text) EXPECT_EQ(Utf8(badge->GetText()), text) << count;
  }

  // With 5 unread the badge is showing before the mouse arrives, so finding it hidden afterwards
  // proves that the hover did it.
  row->SetUnread(5);
  window_->ArrangeNow();
  ui::testing::MoveMouseTo(window_, {row->GetPos().left + 5, row->GetPos().top + 5});
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return close->IsVisible(); }));
  EXPECT_FALSE(badge->IsVisible());
  // The close button has only just become visible; another layout gives it the rectangle whose
  // centre is aimed at below.
  window_->ArrangeNow();
  // Onto the close button: still inside the row.
  const ui::UiRect button = close->GetPos();
  ASSERT_FALSE(button.IsEmpty());
  ui::testing::MoveMouseTo(window_, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  // Waits until the move has reached the button. Checking the visibility right away could pass on
  // the state left from hovering the row.
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return window_->GetHoverControl() == close; }));
  EXPECT_TRUE(close->IsVisible());
  // 40 below the row's bottom edge is outside it, which ends the hover.
  ui::testing::MoveMouseTo(window_, {row->GetPos().left + 5, row->GetPos().bottom + 40});
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !close->IsVisible(); }));
  EXPECT_TRUE(badge->IsVisible());
  // Without unread messages the badge stays hidden after the mouse left.
  row->SetUnread(0);
  ui::testing::MoveMouseTo(window_, {row->GetPos().left + 5, row->GetPos().top + 5});
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return close->IsVisible(); }));
  ui::testing::MoveMouseTo(window_, {row->GetPos().left + 5, row->GetPos().bottom + 40});
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !close->IsVisible(); }));
  EXPECT_FALSE(badge->IsVisible());
}

}  // namespace
