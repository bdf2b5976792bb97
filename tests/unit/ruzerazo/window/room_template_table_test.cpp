// The template table: backgrounds, seat kinds, shown and hidden controls, wait-list tabs and
// the seat type of a speak request, for each template and for values outside 1..4.
#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/window/room_collect_state.h"
#include "ruzerazo/window/room_template_table.h"
#include "ruzerazo/window/seat_board.h"

namespace room_template_table_test {

using Apply = TemplateWaitTab::Apply;
namespace kind = seat_kind;

// Templates 1 and 3 share background and list colour but differ in seat kinds and money. Template
// 4 sets kinds only for seats 0 to 3, which goes with its hidden second row.
TEST(RoomTemplateTable, SeatLayoutOfEachTemplate) {
  struct Case {
    int room_template;
    std::wstring background;
    std::wstring message_list_colour;  // what the panel shows over that background
    std::array<int, 8> kinds;  // -9: unchanged
    bool money, guard_controls, second_row;
  } cases[] = {
      {1, L"bg_play.jpg", L"room_list_bk", {4, 5, 5, 5, 5, 5, 5, 5}, false, false, true},
      {2, L"bg_xiangqin.jpg", L"room_list_bk_blind_date", {6, 6, 7, 7, 6, 6, 7, 7}, true, false, true},
      {3, L"bg_play.jpg", L"room_list_bk", {0, 0, 0, 0, 0, 0, 0, 4}, true, false, true},
      {4, L"bg_radio.jpg", L"room_list_bk_radio", {1, 2, 3, 3, -9, -9, -9, -9}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room_template);
    const auto layout = RoomTemplateTable::SeatLayout(c.room_template);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->background, c.background);
    EXPECT_EQ(layout->message_list_colour, c.message_list_colour);
    for (int seat = 0; seat < 8; ++seat) {
      // The marker -9 belongs to the test alone: the table must answer with an empty optional
      // there, not with a number. Zero could not be the marker, because template 3 uses it as a
      // real kind.
      if (c.kinds[seat] == -9) {
        EXPECT_FALSE(layout->kinds[seat].has_value()) << seat;
      } else {
        EXPECT_EQ(layout->kinds[seat], c.kinds[seat]) << seat;
      }
    }
    EXPECT_EQ(layout->money_shown, c.money);
    EXPECT_EQ(layout->guard_controls_shown, c.guard_controls);
    EXPECT_EQ(layout->second_row_shown, c.second_row);
  }
}

TEST(RoomTemplateTable, OtherTemplatesChangeNeitherBackgroundNorSeats) {
  // An unknown template gets no layout at all, unlike WaitTabs, which still answers with a tab.
  for (int room_template : {0, -1, 5, 99}) EXPECT_FALSE(RoomTemplateTable::SeatLayout(room_template)) << room_template;
}

// WaitTabs has no empty answer: 0 and 7 expect the same single tab as template 3. A bare {} in a
// row stands for a default-built tab, so the unused places must be left at their defaults.
TEST(RoomTemplateTable, WaitTabsOfEachTemplate) {
  struct Case {
    int room_template;
    TemplateWaitTabs tabs;
  } cases[] = {
      {1, {{{Apply::kShown, L"老板列表", "4"}, {Apply::kShown, L"大神列表", "5"}, {Apply::kTextOnly, L"试音记录", "5"}}}},
      {2, {{{Apply::kShown, L"男神列表", "6"}, {Apply::kShown, L"女神列表", "7"}, {}}}},
      {3, {{{Apply::kShown, L"用户列表", "0"}, {}, {}}}},
      {4, {{{Apply::kShown, L"黄金守护", "1"}, {Apply::kShown, L"白银守护", "2"}, {Apply::kShown, L"青铜守护", "3"}}}},
      {0, {{{Apply::kShown, L"用户列表", "0"}, {}, {}}}},
      {7, {{{Apply::kShown, L"用户列表", "0"}, {}, {}}}},
  };
  for (const Case& c : cases) {
    const TemplateWaitTabs tabs = RoomTemplateTable::WaitTabs(c.room_template);
    for (int list = 0; list < kTemplateTabCount; ++list) {
      SCOPED_TRACE(std::to_string(c.room_template) + " list " + std::to_string(list));
      EXPECT_EQ(tabs[list].apply, c.tabs[list].apply);
      EXPECT_EQ(std::wstring(tabs[list].title), c.tabs[list].title);
      EXPECT_EQ(std::string(tabs[list].seat_type), c.tabs[list].seat_type);
    }
  }
}

// Both genders are tried for template 2, where a man asks with 6 and a woman with 7, the numbers
// SeatLayout gives as its seat kinds. The unknown templates 0 and 9 ask with 0, as template 3
// does.
TEST(RoomTemplateTable, SpeakRequestSeatTypeAndSectionBar) {
  struct Case {
    int room_template;
    bool male;
    int seat_type;
  } cases[] = {{1, true, 4}, {2, true, 6}, {2, false, 7}, {3, false, 0}, {4, true, 5}, {0, true, 0}, {9, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoomTemplateTable::RequestSeatType(c.room_template, c.male), c.seat_type)
        << c.room_template << " " << c.male;
  }
  for (int room_template : {0, 1, 3, 4, 5}) EXPECT_FALSE(RoomTemplateTable::ShowsSections(room_template));
  EXPECT_TRUE(RoomTemplateTable::ShowsSections(2));
}

// A start of "1" makes Begin ask for removal; "0", an empty text and junk such as "x" ask to
// collect. Success stores "1" or "0" to match the request, while failure keeps the start text.
TEST(RoomCollectState, TheMarkFollowsTheRequestThatSucceededOnlyOneAtATime) {
  struct Case {
    std::string start;
    bool expect_collect;
    bool succeeded;
    std::string after;
  } cases[] = {
      {"0", true, true, "1"}, {"", true, true, "1"}, {"1", false, true, "0"},
      {"0", true, false, "0"}, {"1", false, false, "1"}, {"x", true, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start '" + c.start + "'");
    RoomCollectState state;
    state.Reset(c.start);
    // Begin hands its decision back through this reference, so it starts as the wrong answer: a
    // Begin that did not write it would fail the check below.
    bool collect = !c.expect_collect;
    ASSERT_TRUE(state.Begin(collect));
    EXPECT_EQ(collect, c.expect_collect);
    bool again = false;
    EXPECT_FALSE(state.Begin(again));  // a second click while the first is under way
    EXPECT_TRUE(state.pending());
    state.Finish(c.succeeded);
    EXPECT_FALSE(state.pending());
    EXPECT_EQ(state.is_collect(), c.after);
    // The row that starts at "0" and fails shows why this matters: if Finish acted with nothing
    // pending, a late success could still turn it into "1".
    state.Finish(true);  // a stray second answer changes nothing
    EXPECT_EQ(state.is_collect(), c.after);
  }
}

}  // namespace
