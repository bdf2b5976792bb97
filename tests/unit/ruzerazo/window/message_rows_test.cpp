// The message lists' and rows' plain decisions: the trim, the unread counters and what a list
// does after a slice, the elapsed-time label, the drain's time budget, and the texts, colours
// and badges of the rows.
#include <gtest/gtest.h>

#include <chrono>

#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/window/drain_budget.h"
#include "ruzerazo/window/drain_item_costs.h"
#include "ruzerazo/window/items/msg_row_texts.h"
#include "ruzerazo/window/message_lists_state.h"
#include "ruzerazo/window/room_message_queue.h"

namespace message_rows_test {

TEST(MessageListsTest, AListAboveFiftyRowsLosesItsTwentyFiveOldest) {
  const struct {
    size_t rows;
    size_t trimmed;
  } cases[] = {{0, 0}, {1, 0}, {49, 0}, {50, 0}, {51, 25}, {52, 25}, {1000, 25}};
  for (const auto& c : cases) EXPECT_EQ(message_lists::RowsToTrim(c.rows), c.trimmed) << c.rows;
  // Adding one row at a time never lets a list go above 51, and 51 + 1 leaves 27.
  size_t rows = 0;
  for (int i = 0; i < 500; ++i) {
    rows -= message_lists::RowsToTrim(rows);
    ++rows;
    ASSERT_LE(rows, 51u);
  }
  EXPECT_EQ(51 - message_lists::RowsToTrim(51) + 1, 27u);
}

TEST(MessageListsTest, AfterASliceAListAtItsEndOrForcedScrollsElseShowsItsCount) {
  const struct {
    bool at_end;
    bool force;
    int added;
    bool scrolls;
    int tip;
  } cases[] = {
      {true, false, 3, true, 0},
      {false, true, 3, true, 0},
      {true, true, 1, true, 0},
      {false, false, 3, false, 3},
      {false, false, 0, false, 0},
  };
  for (const auto& c : cases) {
    UnreadCounters counters;
    counters.Add(MsgList::kReward, c.added);
    counters.Add(MsgList::kChat, 7);
    const auto follow = counters.After(MsgList::kReward, c.at_end, c.force);
    EXPECT_EQ(follow.scroll_to_end, c.scrolls);
    EXPECT_EQ(follow.tip_count, c.tip);
    EXPECT_EQ(counters.Get(MsgList::kReward), c.scrolls ? 0 : c.added);
    EXPECT_EQ(counters.Get(MsgList::kChat), 7) << "other lists keep their counts";
  }
}

TEST(MessageListsTest, ElapsedTimeLabel) {
  const struct {
    int64_t seconds;
    const wchar_t* text;
  } cases[] = {
      {0, L"开启时长：00小时00分钟"},
      {59, L"开启时长：00小时00分钟"},
      {3900, L"开启时长：01小时05分钟"},
      {360000, L"开启时长：100小时00分钟"},
      {-5, L"开启时长：00小时00分钟"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_lists::ElapsedText(c.seconds), c.text) << c.seconds;
}

TEST(DrainBudgetTest, TheFirstItemAlwaysThenUntilEightMilliseconds) {
  auto now = std::chrono::steady_clock::time_point{};
  DrainBudget budget([&] { return now; });
  now += std::chrono::milliseconds(50);  // a slow first item still runs
  EXPECT_TRUE(budget.TakeAnother());
  EXPECT_FALSE(budget.TakeAnother());
  EXPECT_EQ(budget.taken(), 1);

  now = {};
  DrainBudget quick([&] { return now; });
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(quick.TakeAnother()) << i;
    now += std::chrono::milliseconds(1);
  }
  now += std::chrono::microseconds(999);
  EXPECT_TRUE(quick.TakeAnother());
  now += std::chrono::microseconds(1);
  EXPECT_FALSE(quick.TakeAnother());
  EXPECT_EQ(quick.taken(), 8);
}

TEST(DrainBudgetTest, TheArrangeAfterTheItemsCountsAgainstTheSlice) {
  auto now = std::chrono::steady_clock::time_point{};
  DrainBudget budget([&] { return now; }, std::chrono::milliseconds(3));
  EXPECT_TRUE(budget.TakeAnother());
  now += std::chrono::microseconds(4999);
  EXPECT_TRUE(budget.TakeAnother()) << "4.999 ms of items and 3 of arrange fit in 8";
  now += std::chrono::microseconds(1);
  EXPECT_FALSE(budget.TakeAnother());
  EXPECT_EQ(budget.taken(), 2);

  // An arrange longer than the slice still lets the first item through: the drain moves on.
  now = {};
  DrainBudget slow([&] { return now; }, std::chrono::milliseconds(20));
  EXPECT_TRUE(slow.TakeAnother());
  EXPECT_FALSE(slow.TakeAnother());
}

TEST(DrainBudgetTest, AnItemExpectedToOverrunTheSliceWaitsForTheNext) {
  using std::chrono::milliseconds;
  auto now = std::chrono::steady_clock::time_point{};
  DrainBudget budget([&] { return now; }, milliseconds(2));
  EXPECT_TRUE(budget.TakeAnother(milliseconds(30))) << "the first item runs whatever it is expected to take";
  now += milliseconds(3);
  EXPECT_TRUE(budget.TakeAnother(milliseconds(2))) << "3 + 2 reserved + 2 expected fit in 8";
  now += milliseconds(2);
  EXPECT_FALSE(budget.TakeAnother(milliseconds(1))) << "5 + 2 + 1 does not";
  EXPECT_EQ(budget.taken(), 2);
}

// After a long repaint between two slices, the next slice is shorter: the repaint and the
// slice together stay within 14 ms; a slice with nothing left of them gives its turn up, and so
// does one whose first item is expected to overrun what is left (the next slice, with nothing
// before it, takes that item whatever).
TEST(DrainBudgetTest, TheEventsBeforeTheSliceShortenIt) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  struct Case {
    int busy_before_ms;
    int reserved_ms;
    int expected_ms;  // what every item is expected to take
    bool first_taken;
    int last_fit_us;  // the time into the slice up to which one more item is taken (-1: none)
  };
  const Case cases[] = {
      {0, 0, 0, true, 7999},   // as before: 8 ms
      {6, 0, 0, true, 7999},   // 6 + 8 = 14: still the whole slice
      {9, 0, 0, true, 4999},   // 14 - 9 = 5 ms left
      {9, 2, 1, true, 1999},   // of the 5: 2 reserved for the arrange, 1 expected per item
      {11, 0, 2, true, 999},   // 3 ms left: an item expected to take 2 fits in the first one
      {13, 0, 2, false, -1},   // 1 ms left: an item of 2 is not started
      {40, 0, 0, false, -1},   // the stretch used up already
      {5, 0, 8, true, -1},     // 5 + 8 fits in 14: the first item may go past the 8 ms
      {3, 2, 8, true, -1},     // 3 + 2 + 8 too, but no second item after it
      {3, 2, 10, false, -1},   // 3 + 2 + 10 would not: the turn is given up
      {6, 3, 4, true, 999},    // 6 + 3 + 4 fits; then 8 ms less the arrange and the item
      {0, 2, 30, true, -1},    // nothing before the slice: the first item whatever
  };
  for (const Case& c : cases) {
    auto now = std::chrono::steady_clock::time_point{};
    DrainBudget budget([&] { return now; }, milliseconds(c.reserved_ms), milliseconds(c.busy_before_ms));
    EXPECT_EQ(budget.TakeAnother(milliseconds(c.expected_ms)), c.first_taken) << "busy before " << c.busy_before_ms;
    if (c.last_fit_us < 0) {
      EXPECT_FALSE(budget.TakeAnother(milliseconds(c.expected_ms))) << "busy before " << c.busy_before_ms;
      continue;
    }
    now += microseconds(c.last_fit_us);
    EXPECT_TRUE(budget.TakeAnother(milliseconds(c.expected_ms))) << "busy before " << c.busy_before_ms;
    now += microseconds(1);
    EXPECT_FALSE(budget.TakeAnother(milliseconds(c.expected_ms))) << "busy before " << c.busy_before_ms;
  }
}

TEST(DrainItemCostsTest, LearntPerTypeAndTrimFollowingTheRecentItems) {
  using std::chrono::milliseconds;
  DrainItemCosts costs;
  EXPECT_EQ(costs.Expected(0, false), DrainItemCosts::Duration{}) << "unknown: taken and measured";
  costs.Record(0, false, milliseconds(4));
  EXPECT_EQ(costs.Expected(0, false), milliseconds(4));
  EXPECT_EQ(costs.Expected(0, true), DrainItemCosts::Duration{}) << "a trimming item is learnt apart";
  EXPECT_EQ(costs.Expected(1, false), DrainItemCosts::Duration{}) << "and each type apart";
  costs.Record(0, false, milliseconds(8));
  EXPECT_EQ(costs.Expected(0, false), milliseconds(5)) << "a quarter of the way to the newest";
  costs.Record(0, true, milliseconds(20));
  EXPECT_EQ(costs.Expected(0, true), milliseconds(20));
  EXPECT_EQ(costs.Expected(0, false), milliseconds(5));
  // Types beyond the table are neither learnt nor expected to cost anything.
  costs.Record(DrainItemCosts::kTypes, false, milliseconds(9));
  EXPECT_EQ(costs.Expected(DrainItemCosts::kTypes, false), DrainItemCosts::Duration{});
}

TEST(DrainItemCostsTest, ADestroyedRowIsLearntApartFromEveryItem) {
  using std::chrono::milliseconds;
  DrainItemCosts costs;
  EXPECT_EQ(costs.ExpectedRowDestroyed(), DrainItemCosts::Duration{});
  costs.RecordRowDestroyed(milliseconds(2));
  costs.RecordRowDestroyed(milliseconds(6));
  EXPECT_EQ(costs.ExpectedRowDestroyed(), milliseconds(3));
  for (size_t type = 0; type < DrainItemCosts::kTypes; ++type) {
    EXPECT_EQ(costs.Expected(type, false), DrainItemCosts::Duration{}) << type;
    EXPECT_EQ(costs.Expected(type, true), DrainItemCosts::Duration{}) << type;
  }
  // Nor does an item, of the last type or beyond the table, change it.
  costs.Record(DrainItemCosts::kTypes - 1, true, milliseconds(40));
  costs.Record(DrainItemCosts::kTypes, false, milliseconds(40));
  EXPECT_EQ(costs.ExpectedRowDestroyed(), milliseconds(3));
}

TEST(MessageRowTextsTest, CommandNotices) {
  const struct {
    const char* cmd;
    const char* seat;
    const wchar_t* text;
    const wchar_t* colour;
  } cases[] = {
      {"03", "0", L"上1号座位", L"color_dashang"},
      {"07", "2", L"上3号座位", L"color_dashang"},
      {"08", "0", L"下1号座位", L"color_dashang"},
      {"09", "7", L"下8号座位", L"color_dashang"},
      {"09", "x", L"下1号座位", L"color_dashang"},
      {"03", "", L"上1号座位", L"color_dashang"},
      {"16", "3", L"被禁言5分钟", L"color_mute"},
      {"05", "3", L"", L""},
      {"", "3", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + "/" + c.seat);
    const auto notice = msg_row::CommandNoticeText(c.cmd, c.seat);
    EXPECT_EQ(notice.text, c.text);
    EXPECT_EQ(notice.colour, c.colour);
  }
}

TEST(MessageRowTextsTest, EnterLeaveGuardAndGiftCountTexts) {
  EXPECT_EQ(msg_row::EnterLeaveText(301), L"进入房间");
  EXPECT_EQ(msg_row::EnterLeaveText(302), L"离开房间");
  EXPECT_EQ(msg_row::EnterLeaveText(313), L"");

  BossSeatInfo guard;
  guard.boss_nickname = "阿强";
  guard.user_nickname = "小美";
  guard.seat_name = "金牌";
  EXPECT_EQ(msg_row::GuardOpenedText(guard), L"【阿强】已开通了【小美】的金牌守护");

  const struct {
    const char* amount;
    const char* count;
    const wchar_t* text;  // null: the skin's text stays
  } counts[] = {
      {"1", "10", L"x10"}, {"", "10", L"x10"},       {"3", "10", L"x3 组  x10"},
      {"3", "0", nullptr}, {"3", "", nullptr},       {"2", "007", L"x2 组  x007"},
  };
  for (const auto& c : counts) {
    const auto text = msg_row::GiftCountText(c.amount, c.count);
    if (c.text) {
      ASSERT_TRUE(text) << c.amount << "/" << c.count;
      EXPECT_EQ(*text, c.text);
    } else {
      EXPECT_FALSE(text) << c.amount << "/" << c.count;
    }
  }
}

TEST(MessageRowTextsTest, RoleBadgesTextRowsAdminFirstGiftRowsHostFirst) {
  const struct {
    const char* token;
    bool admin;
    const char* host;
    int room_template;
    const wchar_t* text_row;
    const wchar_t* gift_row;
  } cases[] = {
      {"owner", true, "owner", 3, L"btn_master.png ", L"btn_master.png "},
      {"u1", true, "u1", 3, L"btn_admin.png", L"btn_host.png"},
      {"u1", true, "", 3, L"btn_admin.png", L"btn_admin.png "},
      {"u1", false, "u1", 3, L"btn_host.png", L"btn_host.png"},
      {"u1", false, "u1", 4, L"btn_host_radio.png", L"btn_host_radio.png"},
      {"u1", false, "u2", 4, L"", L""},
      {"", false, "", 3, L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const msg_row::Roles roles{"owner", c.host, c.admin, c.room_template};
    EXPECT_EQ(msg_row::TextRowRoleBadge(c.token, roles), c.text_row);
    EXPECT_EQ(msg_row::GiftRowRoleBadge(c.token, roles), c.gift_row);
  }
  const bool none[3] = {false, false, false};
  const bool silver_bronze[3] = {false, true, true};
  const bool all[3] = {true, true, true};
  EXPECT_EQ(msg_row::GuardBadge(none), L"");
  EXPECT_EQ(msg_row::GuardBadge(silver_bronze), L"label_radio_silver.png");
  EXPECT_EQ(msg_row::GuardBadge(all), L"label_radio_gold.png");
}

TEST(MessageRowTextsTest, BlindDateLabels) {
  RoomCommandInfo info;
  info.nickname = "阿强";
  info.selectNickname = "小美";
  info.inLove = "1";
  info.selectIndex = "3";
  auto labels = msg_row::BlindDateLabels(info);
  ASSERT_EQ(labels.size(), 5u);
  const wchar_t* matched[] = {L"恭喜", L"阿强", L"和", L"小美", L"牵手成功"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(labels[i].shown);
    EXPECT_EQ(labels[i].text, matched[i]);
    EXPECT_EQ(labels[i].is_name, i == 1 || i == 3);
    EXPECT_EQ(labels[i].colour, labels[i].is_name ? L"white" : L"color_dashang");
  }
  info.inLove = "0";
  labels = msg_row::BlindDateLabels(info);
  EXPECT_EQ(labels[1].text, L"的心动对象为");
  EXPECT_EQ(labels[2].text, L"小美");
  EXPECT_FALSE(labels[3].shown);
  EXPECT_FALSE(labels[4].shown);
  info.selectIndex = "";
  labels = msg_row::BlindDateLabels(info);
  EXPECT_EQ(labels[0].text, L"阿强");
  EXPECT_EQ(labels[1].text, L"未选择心动对象");
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(labels[i].shown);
}

TEST(MessageRowTextsTest, SenderExtensionsThatAreNotObjectsReadEmpty) {
  for (const char* ext : {"", "not json", "[1,2]", "\"text\"", "null", "{\"nickname\":[1]}"}) {
    const auto read = msg_row::ReadSenderExt(ext);
    EXPECT_EQ(read.nickname, "") << ext;
    EXPECT_EQ(read.birthday, "") << ext;
  }
  const auto read = msg_row::ReadSenderExt(
      R"({"nickname":"小美","avatar":"http://a/b.png","birthday":"1999-01-02","gender":1,"diamond_vip_level_v2":3})");
  EXPECT_EQ(read.nickname, "小美");
  EXPECT_EQ(read.gender, "1");
  EXPECT_EQ(read.vip_level, "3");
}

// An IM image queued under the emoji's kind is its own payload, never an EmotionInfo.
TEST(MessageRowTextsTest, AnImageQueuedUnderTheEmojiKindKeepsItsOwnPayload) {
  RoomMessageQueue queue;
  nim_ruzerazo::RuzeRazoMessage image;
  image.msg_type_ = 1;
  image.from_id_ = "u9";
  queue.Push(room_queue::ImImage{image});
  auto item = queue.Take();
  ASSERT_TRUE(item);
  EXPECT_EQ(static_cast<int>(KindOf(*item)), 8);
  EXPECT_FALSE(std::holds_alternative<room_queue::Emotion>(*item));
  EXPECT_EQ(std::get<room_queue::ImImage>(*item).message.from_id_, "u9");
}

}  // namespace
