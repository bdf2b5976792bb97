// A room row: the 3 s rule on a monotonic clock, the templates it enters, its keyword match and
// what it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_constants.h"
#include "lobby/room_click_throttle.h"
#include "lobby/ruzerazo_list_item.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/global_manager.h"
#include "ui/lobby/lobby_test_support.h"

namespace {

namespace names = lobby_names;
using Clock = RoomClickThrottle::Clock;
using std::chrono::milliseconds;

TEST(RoomClickThrottle, RefusesWithinThreeSecondsOfTheLastAcceptedClick) {
  // The clock starts at zero and the first click must be accepted even there. A throttle that took
  // zero for the time of a last click would refuse it.
  Clock::time_point now{};
  RoomClickThrottle throttle([&now] { return now; });
  EXPECT_TRUE(throttle.Accept()) << "the first click";
  now += milliseconds(1000);
  EXPECT_FALSE(throttle.Accept());
  now += milliseconds(1999);  // 2.999 s after the accepted one; the refused one does not count
  EXPECT_FALSE(throttle.Accept());
  // 1000 + 1999 + 1 ms make 3000 ms since the first click. The limit itself is already enough, and
  // the two refused clicks have not moved the start.
  now += milliseconds(1);
  EXPECT_TRUE(throttle.Accept()) << "exactly 3 s";
  now += milliseconds(3500);
  EXPECT_TRUE(throttle.Accept());
  // The process-wide guard reads a clock that never goes back, whatever the wall clock does.
  static_assert(RoomClickThrottle::Clock::is_steady);
}

class RoomRowTest : public ::testing::Test {
 protected:
  // The skin is filled in before Init, so the named parts of the row exist by then. The throttle
  // and the callback are set first as well, which leaves the row complete for its first click.
  RuzeRazoListItem* NewRow() {
    auto* row = new RuzeRazoListItem();
    list_.Add(row);
    ui::GlobalManager::FillBox(row, names::kRoomRowSkin);
    // Gives the row the test's own throttle, so that time is set by now_ and clicks in one test
    // cannot block those in another.
    row->SetClickThrottle(&throttle_);
    row->SetEnterCallback([this](const std::string& id) { entered_.push_back(id); });
    row->Init();
    return row;
  }
  RuzeRazoListItem* RoomRow(const std::string& id, int templet, const std::string& chat_id = "1",
                            const std::string& title = "深夜树洞", const std::string& password = "") {
    RuzeRazoListItem* row = NewRow();
    row->SetRoomInfo(RoomInfo(lobby_test::RoomJson(id, title, templet, chat_id, password)));
    return row;
  }
  // Calls the handler directly, so no window or mouse position is needed.
  void DoubleClick(RuzeRazoListItem* row) { row->OnDoubleClick(nullptr); }
  template <typename T = ui::Control>
  T* Sub(RuzeRazoListItem* row, const wchar_t* name) {
    return dynamic_cast<T*>(row->FindSubControl(name));
  }

  Clock::time_point now_{};
  RoomClickThrottle throttle_{[this] { return now_; }};
  // Members are destroyed in reverse order, so the list goes before throttle_, whose address
  // NewRow gives to each row. Keep it declared after the throttle.
  ui::ListBox list_;
  std::vector<std::string> entered_;
};

TEST_F(RoomRowTest, TemplatesOneToFourAreEnteredOthersAreRefusedAndBothStartTheThreeSeconds) {
  lobby_test::TakeToasts();
  const struct {
    int templet;
    bool enters;
  } cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {0, false}, {5, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templet);
    entered_.clear();
    // The throttle lives on through all cases; ten seconds clear the three that the case before
    // started.
    now_ += std::chrono::seconds(10);
    DoubleClick(RoomRow("100001", c.templet));
    EXPECT_EQ(entered_.size(), c.enters ? 1u : 0u);
    const auto toasts = lobby_test::TakeToasts();
    EXPECT_EQ(lobby_test::Contains(toasts, {names::kToastTemplateClosed}), !c.enters);
    EXPECT_FALSE(lobby_test::Contains(toasts, {names::kToastTooFast}));
    // Any row within 3 s is refused, also after a refused template.
    now_ += std::chrono::seconds(1);
    // Template 3 may be entered, so only the throttle can be what refuses this click.
    DoubleClick(RoomRow("100002", 3));
    EXPECT_EQ(entered_.size(), c.enters ? 1u : 0u);
    EXPECT_TRUE(lobby_test::Contains(lobby_test::TakeToasts(), {names::kToastTooFast}));
  }
}

TEST_F(RoomRowTest, SearchRowsCarryNoTemplateAndAreEnteredExceptTheyAreDispatchRooms) {
  now_ += std::chrono::seconds(10);
  RoomSummary summary;
  summary.room_id = "100009";
  summary.room_title = "K歌大赛";
  summary.room_tag = "K歌";
  RuzeRazoListItem* row = NewRow();
  row->SetRoomSummary(summary);
  // No template is not the same as template 0: 0 is refused in the test above, while a row without
  // one is entered.
  EXPECT_FALSE(row->room_template().has_value());
  DoubleClick(row);
  EXPECT_EQ(entered_, std::vector<std::string>{"100009"});

  // The tag 派单 is the one sign of the room's kind in a search result, and it is turned into
  // template 1.
  summary.room_tag = "派单";
  RuzeRazoListItem* dispatch = NewRow();
  dispatch->SetRoomSummary(summary);
  EXPECT_EQ(dispatch->room_template(), 1);
}

TEST_F(RoomRowTest, MatchesTheTitleInAnyAsciiCaseThenTheChatRoomDigits) {
  RuzeRazoListItem* row = RoomRow("100001", 3, "5000099123", "xAbX 的房间");
  const struct {
    const char* keyword;
    // Only ASCII letters are folded: "AB" matches xAbX, but the full-width ＡＢ does not. An empty
    // keyword matches everything. "5000099124" differs from the chat-room id in its last digit and
    // fails.
    bool match;
  } cases[] = {{"ab", true},  {"AB", true},   {"aB", true}, {"XABX", true}, {"的房", true},
               {"", true},    {"99123", true}, {"123", true}, {"ba", false}, {"ＡＢ", false},
               {"x y", false}, {"5000099124", false}};
  for (const auto& c : cases) EXPECT_EQ(row->Match(c.keyword), c.match) << c.keyword;

  RoomSummary summary;
  summary.room_title = "晚安电台";
  RuzeRazoListItem* found = NewRow();
  found->SetRoomSummary(summary);
  EXPECT_TRUE(found->Match("电台"));
  EXPECT_FALSE(found->Match("0")) << "a search row matches by its title only";
}

TEST_F(RoomRowTest, ShowsTitleTagNumberCountAndTheLockOfARoomWithAPassword) {
  RuzeRazoListItem* open = RoomRow("100007", 3, "5000000007", "音乐分享会");
  EXPECT_EQ(Sub<ui::Label>(open, names::kRowTitle)->GetText(), L"音乐分享会");
  // The tag is derived from the template, here 3, and not from the title.
  EXPECT_EQ(Sub<ui::Label>(open, names::kRowTag)->GetText(), L"交友");
  EXPECT_EQ(Sub<ui::Label>(open, names::kRowNumber)->GetText(), L"8007");
  EXPECT_EQ(Sub<ui::Label>(open, names::kRowOnline)->GetText(), L"12");
  EXPECT_FALSE(Sub(open, names::kRowLock)->IsVisible());
  // A masked password is still a password: the lock depends on there being a text, not on what it
  // says.
  RuzeRazoListItem* locked = RoomRow("100003", 3, "5000000003", "深夜树洞", "******");
  EXPECT_TRUE(Sub(locked, names::kRowLock)->IsVisible());
}

TEST_F(RoomRowTest, OneDownloadShowsTheAvatarInEveryRowOfTheSameOwner) {
  RuzeRazoListItem* a = RoomRow("100001", 1);
  RuzeRazoListItem* b = RoomRow("100001", 1);
  RuzeRazoListItem* other = RoomRow("100002", 2);
  EXPECT_EQ(Sub(a, names::kRowHeadImage)->GetBkImage(), L"") << "nothing cached, no account";
  // The same download is reported to all three rows, and each compares the account with the owner
  // of its own room. The two rows of 100001 take the picture, while 100002 ignores it.
  a->OnAvatarDownloaded(RuzeRazoListItem::kAvatarResourceType, "owner-of-100001", L"/cache/x");
  b->OnAvatarDownloaded(RuzeRazoListItem::kAvatarResourceType, "owner-of-100001", L"/cache/x");
  other->OnAvatarDownloaded(RuzeRazoListItem::kAvatarResourceType, "owner-of-100001", L"/cache/x");
  EXPECT_EQ(Sub(a, names::kRowHeadImage)->GetBkImage(), L"/cache/x");
  EXPECT_EQ(Sub(b, names::kRowHeadImage)->GetBkImage(), L"/cache/x");
  EXPECT_EQ(Sub(other, names::kRowHeadImage)->GetBkImage(), L"");
}

}  // namespace
