// Into a room from the lobby of the real program: a double click opens the room window and the
// current-room box; a password room asks first (wrong, then right); "create_room" reopens the
// owner's room or offers the create-room window. Each room is entered over the program's real
// voice engine (silent ends without a sound server) and left through the box's leave button.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/lobby/lobby_e2e_support.h"

namespace {

using lobby_e2e::kHotTitles;
using lobby_e2e::kLobby;
using lobby_e2e::LobbyE2eTest;

constexpr char kRoom[] = "RuzeRazoForm";
constexpr char kPassword[] = "HousePwdSet";
constexpr char kEntered[] = "已进入房间";

class LobbyRoomE2eTest : public LobbyE2eTest {
 protected:
  void LogInAs(const std::string& mobile) {
    StartAtLoginWindow();
    ASSERT_TRUE(PasswordLogin(mobile));
    ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  }
  // The 交友 tab (its rooms follow the hot tab's rows in the window's tree): 深夜树洞 (password
  // 8888), 音乐分享会, 新人报到.
  void ShowFriendsTab() {
    ASSERT_TRUE(Rows(kHotTitles.size()));
    ASSERT_TRUE(Click("交友"));
    ASSERT_TRUE(Rows(kHotTitles.size() + 3));
  }
  static constexpr int kTreeHole = 9;
  static constexpr int kMusicRoom = 10;
  void ExpectEntered() { ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered)); }
  // The box's leave button (it shows under the mouse, which the click on the title moves there)
  // leaves the room: its window and the box go.
  void LeaveByTheBox() {
    ASSERT_TRUE(Shows("currentroom_box", true));
    ASSERT_TRUE(Click("current_room"));
    ASSERT_TRUE(Shows("exit_room", true));
    ASSERT_TRUE(Click("exit_room"));
    EXPECT_TRUE(driver().WaitForWindowGone(kRoom));
    EXPECT_TRUE(Shows("currentroom_box", false));
  }
  void ExpectEnteredThenLeave() {
    ExpectEntered();
    LeaveByTheBox();
  }
};

TEST_F(LobbyRoomE2eTest, ADoubleClickOpensTheRoomWindowAndTheBoxShowsTheRoom) {
  LogInToLobby();
  ShowFriendsTab();
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", kMusicRoom}));
  ASSERT_TRUE(driver().WaitForWindow(kRoom));
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_title"}, "音乐分享会"));
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_id"}, "ID：8007"));
  EXPECT_TRUE(Shows("currentroom_box", true));
  EXPECT_TRUE(driver().WaitForText({kLobby, "current_room"}, "音乐分享会"));
  ExpectEnteredThenLeave();
}

TEST_F(LobbyRoomE2eTest, APasswordRoomAsksAndOnlyTheRightPasswordOpensIt) {
  LogInToLobby();
  ShowFriendsTab();
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", kTreeHole}));
  ASSERT_TRUE(driver().WaitForWindow(kPassword));
  ASSERT_TRUE(driver().Type({kPassword, "password"}, "1234"));
  ASSERT_TRUE(driver().Click({kPassword, "set_pwd"}));
  EXPECT_TRUE(driver().WaitForText({kPassword, "marked_words"}, "密码错误..."));
  EXPECT_FALSE(driver().Window(kRoom).has_value());

  ASSERT_TRUE(
      driver().PressKeys({kPassword, "password"}, {"Backspace", "Backspace", "Backspace", "Backspace"}));
  EXPECT_TRUE(driver().WaitForText({kPassword, "marked_words"}, "请输入4位数字..."));
  EXPECT_TRUE(driver().WaitForEnabled({kPassword, "set_pwd"}, false));
  ASSERT_TRUE(driver().Type({kPassword, "password"}, "8888"));
  ASSERT_TRUE(driver().Click({kPassword, "set_pwd"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kPassword));
  ASSERT_TRUE(driver().WaitForWindow(kRoom));
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_title"}, "深夜树洞"));
  ExpectEnteredThenLeave();
}

TEST_F(LobbyRoomE2eTest, AnotherRoomLeavesTheOpenOneAndOpensAfterThePause) {
  LogInToLobby();
  ShowFriendsTab();
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", kMusicRoom}));
  // Counted from after the click returned, never earlier than the program's own count.
  const auto first = std::chrono::steady_clock::now();
  ExpectEntered();
  // The lobby takes one room a click every 3 s.
  ASSERT_TRUE(talvo_test::WaitUntil(
      [&] { return std::chrono::steady_clock::now() >= first + std::chrono::milliseconds(3100); }));
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", kMusicRoom + 1}));  // 新人报到
  EXPECT_TRUE(driver().WaitForToast("正在进入聊天室，请稍后！"));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom));
  ASSERT_TRUE(driver().WaitForWindow(kRoom));
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_title"}, "新人报到"));
  EXPECT_TRUE(driver().WaitForText({kLobby, "current_room"}, "新人报到"));
  ExpectEnteredThenLeave();
}

TEST_F(LobbyRoomE2eTest, TheBoxsLeaveButtonLeavesTheRoom) {
  LogInToLobby();
  ShowFriendsTab();
  ASSERT_TRUE(driver().DoubleClick({kLobby, "room_title", kMusicRoom}));
  ExpectEntered();
  LeaveByTheBox();
}

TEST_F(LobbyRoomE2eTest, CreateRoomReopensTheOwnersRoomAsItsCreator) {
  LogInToLobby();  // 13800000001 owns 小鹿的派单厅
  ASSERT_TRUE(Click("create_room"));
  ASSERT_TRUE(driver().WaitForWindow(kRoom));
  EXPECT_TRUE(driver().WaitForText({kLobby, "current_room"}, "小鹿的派单厅"));
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_id"}, "ID：8001"));
  ExpectEnteredThenLeave();
}

TEST_F(LobbyRoomE2eTest, CreateRoomWithoutAnOwnRoomOffersTheCreateWindow) {
  LogInAs("13800000003");
  ASSERT_TRUE(Click("create_room"));
  EXPECT_TRUE(driver().WaitForWindow("AudioRuzeRazoListForm"));
  EXPECT_TRUE(driver().WaitForText({"AudioRuzeRazoListForm", "name"}, "阿澈"));
  EXPECT_FALSE(driver().Window(kRoom).has_value());
}

}  // namespace
