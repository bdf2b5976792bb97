// What the program's room window does with the room's own state: the collect button toggled
// (and left as it was when the service refuses), a room closed behind the window's back found
// by its room-state fetch ("R00014"), and the room's template changed while the window is open
// ("23"), with a member seated all along.
#include <string>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_state_e2e_test {

using namespace room_window_e2e;

constexpr char kCollect[] = "收藏";
constexpr char kCollected[] = "取消收藏";
constexpr char kCollectPath[] = "/v1/ruzerazo/user/collect";
constexpr char kUncollectPath[] = "/v1/ruzerazo/user/uncollect";
constexpr char kRoomClosed[] = "房间已关闭";
constexpr char kMusicRoomTag[] = "交友";

class RoomWindowStateE2eTest : public RoomWindowE2eTest {
 protected:
  void TearDown() override {
    for (const char* path : {kCollectPath, kUncollectPath}) service_->Ctl({"fail-path", path, "0"});
    RoomWindowE2eTest::TearDown();
  }

  // Clicks the collect button; until the service was asked on `path` and the button reads `text`.
  void CollectClick(const char* path, const char* text) {
    const int before = Requests(path);
    ASSERT_TRUE(driver().Click({kRoom, "btn_collect"}));
    EXPECT_TRUE(RequestsReach(path, before + 1));
    EXPECT_TRUE(driver().WaitForText({kRoom, "btn_collect"}, text));
  }
  // As CollectClick, the service refusing: once its refusal was toasted the button still reads
  // what it read.
  void RefusedCollectClick(const char* path, const char* text) {
    ASSERT_EQ(service_->Ctl({"fail-path", path, "1"}), 0);
    const size_t toasts = driver().Toasts().size();
    ASSERT_TRUE(driver().Click({kRoom, "btn_collect"}));
    EXPECT_TRUE(talvo_test::WaitUntil([&] { return driver().Toasts().size() > toasts; })) << "the refusal is told";
    EXPECT_EQ(driver().Control({kRoom, "btn_collect"})->text, text);
  }
};

TEST_F(RoomWindowStateE2eTest, CollectTogglesWithTheServiceAndARefusalKeepsTheMarkAsItWas) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(-1, kMusicRoomTitle));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_collect"}, kCollect));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(CollectClick(kCollectPath, kCollected));
  ASSERT_NO_FATAL_FAILURE(CollectClick(kUncollectPath, kCollect));
  // Refused each way: the mark stays, and the next click asks for the same change again.
  ASSERT_NO_FATAL_FAILURE(RefusedCollectClick(kCollectPath, kCollect));
  ASSERT_NO_FATAL_FAILURE(CollectClick(kCollectPath, kCollected));
  ASSERT_NO_FATAL_FAILURE(RefusedCollectClick(kUncollectPath, kCollected));
  ASSERT_NO_FATAL_FAILURE(CollectClick(kUncollectPath, kCollect));
}

// The room closes while the program's user is cut off from the chat room (his link dropped,
// its login held back), so no exit reaches him: the window's next room-state fetch answers
// "R00014", the window says the room is closed and goes once that is acknowledged. A suite of
// its own: the closed room stays closed for the service's later tests.
class RoomWindowClosedRoomE2eTest : public RoomWindowStateE2eTest {};

TEST_F(RoomWindowClosedRoomE2eTest, ARoomClosedBehindTheWindowIsReportedByItsRoomStateFetch) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(-1, kMusicRoomTitle));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false)) << "the first room state came";
  const std::string user = talvo_test::ServiceFixture::kDemoMobile;
  ASSERT_EQ(service_->Ctl({"delay", user, "60000"}), 0);
  std::string out;
  ASSERT_EQ(service_->Ctl({"cut", user}, &out), 0) << out;
  ASSERT_EQ(service_->Ctl({"room-close", kMusicRoomId}, &out), 0) << out;
  EXPECT_TRUE(driver().WaitForMsgBox(kRoomClosed, 30s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom));
}

// The owner changes the room's template while B sits on seat 2: each time the window takes
// the new template's tabs and controls, and B stays on his seat.
struct TemplateChange {
  const char* templet;
  const char* first_tab;  // the first wait list's title, its count behind it
  bool second_row;        // "hb_second_seat"
  bool guard_rank;        // "btn_guard_rank"
};
constexpr TemplateChange kChanges[] = {
    {"4", "黄金守护", false, true},
    {"1", "老板列表", true, false},
    {"2", "男神列表", true, false},
    {"3", "用户列表", true, false},
};

TEST_F(RoomWindowStateE2eTest, ATemplateChangedMidRoomReappliesTheTemplatesControlsAndKeepsTheSeatedShown) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "07 relationIndex=2 relationToken=" + b_.token));
  ASSERT_TRUE(SeatName(2, b_.nickname));
  for (const TemplateChange& change : kChanges) {
    SCOPED_TRACE(std::string("template ") + change.templet);
    std::string out;
    ASSERT_EQ(service_->Ctl({"room-info", kMusicRoomId, kMusicRoomTitle, kMusicRoomTag, change.templet}, &out), 0)
        << out;
    EXPECT_TRUE(driver().WaitForControl(
        {kRoom, "opt_wait_1"}, [&](const ControlInfo& tab) { return tab.text.starts_with(change.first_tab); },
        std::string("the first tab ") + change.first_tab));
    EXPECT_TRUE(driver().WaitForVisible({kRoom, "hb_second_seat"}, change.second_row));
    EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_guard_rank"}, change.guard_rank));
    EXPECT_TRUE(SeatName(2, b_.nickname));
    EXPECT_TRUE(driver().WaitForVisible({kRoom, "seat_view_2"}, true));
  }
}

}  // namespace room_window_state_e2e_test
