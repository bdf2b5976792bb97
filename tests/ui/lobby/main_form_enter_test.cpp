// The lobby's road into a room: the password rule and the password window (wrong, right, aimed
// at a second room), the open room's row, switching rooms, "create_room" with each answer of
// the own-room status, and the current-room box with its leave button.
#include <gtest/gtest.h>

#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/dialogs/create_audio_ruzerazo_form.h"
#include "ruzerazo/dialogs/ruzerazo_pwd_form.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/lobby/lobby_test_support.h"
#include "ui/msgbox/msgbox.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

namespace names = lobby_names;
using lobby_test::Find;
using lobby_test::OkReply;
using lobby_test::RoomJson;
using shell_ui_test::RunUntil;

// The registry is asked with the same string as class name and as id. The result is null when no
// such window is registered or when it is not a T, so tests use it to see both that a window
// opened and that it has gone.
template <typename T>
T* Registered(const wchar_t* class_name) {
  return dynamic_cast<T*>(nim_comp::WindowsManager::GetInstance()->GetWindow(class_name, class_name));
}

RuzeRazoForm* RoomWindow() { return Registered<RuzeRazoForm>(RuzeRazoForm::kClassName); }
RuzeRazoPwdForm* PasswordWindow() { return Registered<RuzeRazoPwdForm>(RuzeRazoPwdForm::kClassName); }

// A room whose "mixed" no engine serves: its window opens and reports the failure.
Json::Value Room(const std::string& id, const std::string& password = "",
                 const char* super_manager = nullptr) {
  // The chat room id is derived from the room id, so rooms with different ids never share one:
  // "100300" gives "50000100300".
  Json::Value room = RoomJson(id, "房间" + id, 3, "50000" + id, password);
  // Without an argument the key is left out altogether, which is a different case from a mark of
  // "0".
  if (super_manager) room["superManager"] = super_manager;
  return room;
}

// Each test gets a new lobby window and starts with no message box, password, create or room
// window open. The windows are found through the process-wide registry, so one left over from an
// earlier test would be taken for the result of the current one.
class MainFormEnterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A room window of an earlier test goes first.
    CloseWindows();
    form_ = lobby_test::OpenLobby();
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override { CloseWindows(); }

  static void CloseWindows() {
    // Several boxes can be open at once, so the newest is destroyed until none is found. This ends
    // only because a destroyed box is no longer found.
    for (auto* box = shell_ui_test::FindNewestWindow<MsgBox>(); box;
         box = shell_ui_test::FindNewestWindow<MsgBox>()) {
      box->DestroyWindow();
    }
    if (auto* pwd = PasswordWindow()) pwd->DestroyWindow();
    if (auto* create = Registered<CreateAudioRuzeRazoForm>(CreateAudioRuzeRazoForm::kClassName)) {
      create->DestroyWindow();
    }
    if (auto* room = RoomWindow()) room->Close(10);
    // Closing the room may not finish within the call, so the loop runs until the registry no
    // longer returns the window. Otherwise the next room would meet the old one still open.
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    shell_ui_test::Flush();
  }

  // Hands the reply to the window as if the request had succeeded, since real requests fail on the
  // closed port.
  void Enter(const Json::Value& room) {
    form_->OnEnterRuzeRazoReply(true, 200, OkReply(room));
    shell_ui_test::Flush();
  }
  // Needs an open password window. The field is emptied first, so that text from an earlier
  // attempt does not join the new digits, and the digits then go in as typed input before the
  // confirm button is clicked.
  void TypePassword(const std::wstring& text) {
    auto* edit = dynamic_cast<ui::RichEdit*>(PasswordWindow()->FindControl(L"password"));
    edit->SetText(L"");
    ui::testing::TypeText(edit, text);
    ui::testing::ClickControl(PasswordWindow()->FindControl(L"set_pwd"));
    shell_ui_test::Flush();
  }
  std::string OpenRoomId() { return RuzeRazoManager::GetInstance()->GetRoomInfo().room_id; }

  MainForm* form_ = nullptr;
};

TEST_F(MainFormEnterTest, OnlyAnEmptyPasswordTheOwnerOrASuperManagerOneGoesStraightIn) {
  // With asks true the password window must open and no room window; with asks false it is the
  // other way round.
  struct Case {
    const char* name;
    Json::Value room;
    bool asks;
  };
  Json::Value own = Room("100301", "8888");
  // RoomJson gives every room an "owner-of-" token, so this one is replaced by the logged-in
  // account's to make the account the owner.
  own["user_model"]["user_token"] = lobby_test::kToken;
  const Case cases[] = {
      {"no password", Room("100300"), false},
      {"the owner", own, false},
      {"super manager 1", Room("100302", "8888", "1"), false},
      {"super manager 0", Room("100303", "8888", "0"), true},
      {"no super manager mark", Room("100304", "8888"), true},
      {"super manager text 2", Room("100305", "8888", "2"), true},
  };
  for (const auto& c : cases) {
    Enter(c.room);
    // The room's password is remembered in both outcomes, before anything is typed, and is empty
    // for the room without one.
    EXPECT_EQ(GetCurrentRoomPassword(), c.room["password"].asString()) << c.name;
    EXPECT_EQ(PasswordWindow() != nullptr, c.asks) << c.name;
    EXPECT_EQ(RoomWindow() != nullptr, !c.asks) << c.name;
    // The next case needs both windows gone, or its checks would see this case's.
    CloseWindows();
  }
}

TEST_F(MainFormEnterTest, AWrongPasswordKeepsTheWindowTheRightOneOpensTheRoomASecondRoomReaimsIt) {
  Enter(Room("100311", "1111"));
  ASSERT_NE(PasswordWindow(), nullptr);
  RuzeRazoPwdForm* first = PasswordWindow();
  EXPECT_EQ(first->mode(), RuzeRazoPwdForm::kModeCheck);
  // The open window is aimed at the second room: its password now, and its room.
  Enter(Room("100312", "2222"));
  // The same window object is reused; no second one is registered.
  EXPECT_EQ(PasswordWindow(), first);

  // "1111" was right for the first room, so its refusal here shows that the window now checks
  // against the second room's password.
  TypePassword(L"1111");
  auto* hint = dynamic_cast<ui::Label*>(first->FindControl(L"marked_words"));
  EXPECT_TRUE(hint->IsVisible());
  EXPECT_EQ(hint->GetText(), L"密码错误...");
  EXPECT_EQ(RoomWindow(), nullptr);

  TypePassword(L"2222");
  EXPECT_TRUE(RunUntil([] { return PasswordWindow() == nullptr && RoomWindow() != nullptr; }));
  // The room opened is the second one, not the one the window was first opened for.
  EXPECT_EQ(OpenRoomId(), "100312");
}

TEST_F(MainFormEnterTest, ThreeDigitsAskForFourAndCancelEntersNothing) {
  Enter(Room("100321", "4321"));
  ASSERT_NE(PasswordWindow(), nullptr);
  auto* edit = dynamic_cast<ui::RichEdit*>(PasswordWindow()->FindControl(L"password"));
  ui::testing::TypeText(edit, L"432");
  shell_ui_test::Flush();
  auto* confirm = PasswordWindow()->FindControl(L"set_pwd");
  auto* hint = dynamic_cast<ui::Label*>(PasswordWindow()->FindControl(L"marked_words"));
  EXPECT_FALSE(confirm->IsEnabled());
  EXPECT_EQ(hint->GetText(), L"请输入4位数字...");
  // The fourth digit completes "4321", the room's real password. Cancelling after that shows that
  // the button, not a wrong password, keeps the room closed.
  ui::testing::TypeText(edit, L"1");
  shell_ui_test::Flush();
  EXPECT_TRUE(confirm->IsEnabled());
  EXPECT_FALSE(hint->IsVisible());
  ui::testing::ClickControl(PasswordWindow()->FindControl(L"cancel_set"));
  EXPECT_TRUE(RunUntil([] { return PasswordWindow() == nullptr; }));
  shell_ui_test::Flush();
  EXPECT_EQ(RoomWindow(), nullptr);
}

TEST_F(MainFormEnterTest, TheOpenRoomsRowBringsItsWindowForwardAndSendsNothing) {
  Enter(Room("100331"));
  ASSERT_NE(RoomWindow(), nullptr);
  // Drops the toasts of opening the room, so the check below sees only what the click causes.
  lobby_test::TakeToasts();
  form_->OnRoomItemClicked("100331");
  // A request would fail on the closed port and say the room is not open.
  EXPECT_FALSE(lobby_test::Contains(lobby_test::TakeToasts(), {names::kToastRoomNotOpen}));
  EXPECT_TRUE(RoomWindow()->IsWindowVisible());
}

TEST_F(MainFormEnterTest, AnotherRoomLeavesTheOpenOneAndOpensOnlyAfterItIsGone) {
  Enter(Room("100341"));
  RuzeRazoForm* old_window = RoomWindow();
  ASSERT_NE(old_window, nullptr);
  lobby_test::TakeToasts();
  Enter(Room("100342"));
  EXPECT_TRUE(lobby_test::Contains(lobby_test::TakeToasts(), {names::kToastEnteringRoom}));
  // Never entered, the old room's window goes at once; the new one comes after the pause.
  // Told apart by their rooms: the new window may be made where the old one was.
  EXPECT_TRUE(RunUntil([&] { return RoomWindow() != nullptr && RoomWindow()->room_info().room_id == "100342"; },
                       std::chrono::seconds(5)));
  // The room manager must have moved to the new room as well, not just the window.
  EXPECT_EQ(OpenRoomId(), "100342");
}

TEST_F(MainFormEnterTest, CreateRoomWhileInARoomOnlySaysSo) {
  Enter(Room("100351"));
  ASSERT_NE(RoomWindow(), nullptr);
  // The room's own failure box first.
  ASSERT_TRUE(RunUntil([] { return shell_ui_test::FindNewestWindow<MsgBox>() != nullptr; }));
  // Once this box is gone, the next one found can only come from the button.
  shell_ui_test::FindNewestWindow<MsgBox>()->DestroyWindow();
  ui::testing::ClickControl(form_->FindControl(names::kCreateRoom));
  ASSERT_TRUE(RunUntil([] { return shell_ui_test::FindNewestWindow<MsgBox>() != nullptr; }));
  auto* content =
      dynamic_cast<ui::RichEdit*>(shell_ui_test::FindNewestWindow<MsgBox>()->FindControl(L"content"));
  EXPECT_EQ(content->GetText(), L"您已在聊天室中");
}

// The statuses run in one window, from those that open no room to the one that does. Status 0
// gives the frozen toast, 2 and 3 open the create window, and 1 opens the account's own room. Code
// "8010" also leads to the create window, although it is not the success code "8000".
TEST_F(MainFormEnterTest, EachOwnRoomStatusAnswerHasItsOutcome) {
  auto create_window = [] {
    return Registered<CreateAudioRuzeRazoForm>(CreateAudioRuzeRazoForm::kClassName);
  };
  auto answer = [&](const std::string& reply) {
    form_->OnGetMySelfRoomStatus(true, 200, reply);
    shell_ui_test::Flush();
  };
  lobby_test::TakeToasts();
  answer(OkReply(Json::Value(0)));
  EXPECT_TRUE(lobby_test::Contains(lobby_test::TakeToasts(), {names::kToastRoomFrozen}));
  EXPECT_EQ(create_window(), nullptr);

  for (int status : {2, 3}) {
    answer(OkReply(Json::Value(status)));
    ASSERT_NE(create_window(), nullptr) << status;
    // Destroyed before the next answer, so that the next check cannot pass on the window of this
    // one.
    create_window()->DestroyWindow();
  }
  answer(R"({"code":"8010","msg":"没有房间"})");
  ASSERT_NE(create_window(), nullptr);
  create_window()->DestroyWindow();

  // Another error code and an unknown status, 7, are sent in turn; the checks after them cover
  // both, as neither may open a window.
  answer(R"({"code":"8001","msg":"失败"})");
  answer(OkReply(Json::Value(7)));
  EXPECT_EQ(create_window(), nullptr);
  EXPECT_EQ(RoomWindow(), nullptr);
  // A refusal shows no toast of its own.
  EXPECT_FALSE(lobby_test::Contains(lobby_test::TakeToasts(), {L"失败"}));

  answer(OkReply(Json::Value(1)));
  ASSERT_NE(RoomWindow(), nullptr);
  EXPECT_TRUE(RuzeRazoManager::GetInstance()->IsCreatedByMe());
}

TEST_F(MainFormEnterTest, TheBoxShowsTheRoomItsLeaveButtonUnderTheMouseUntilExitRoom) {
  auto* box = form_->FindControl(names::kCurrentRoomBox);
  auto* title = dynamic_cast<ui::Label*>(form_->FindControl(names::kCurrentRoom));
  auto* exit = form_->FindControl(names::kExitRoom);
  EXPECT_FALSE(box->IsVisible());
  form_->ShowCurrentRoom(L"音乐分享会");
  form_->ArrangeNow();
  EXPECT_TRUE(box->IsVisible());
  EXPECT_EQ(title->GetText(), L"音乐分享会");
  EXPECT_FALSE(exit->IsVisible());

  // Taken while the title still shows its text; both mouse moves below are aimed with it.
  const ui::UiRect rc = title->GetPos();
  // Ten units in from the left edge and halfway down, which lies on the title itself.
  ui::testing::MoveMouseTo(form_, {rc.left + 10, (rc.top + rc.bottom) / 2});
  EXPECT_TRUE(RunUntil([&] { return exit->IsVisible(); }));
  EXPECT_EQ(title->GetBorderSizes().bottom > 0, true);

  // The button has only just become visible, so the layout is run again to give it its place
  // before the click is aimed at it.
  form_->ArrangeNow();
  ui::testing::ClickControl(exit);
  shell_ui_test::Flush();
  EXPECT_FALSE(exit->IsVisible());
  EXPECT_EQ(title->GetText(), L"");
  // The box stays until the room session hides it; the mouse no longer brings the button.
  EXPECT_TRUE(box->IsVisible());
  // A point two units beside the first one, still over the title, so the mouse really moves there
  // again.
  ui::testing::MoveMouseTo(form_, {rc.left + 12, (rc.top + rc.bottom) / 2});
  shell_ui_test::Flush();
  EXPECT_FALSE(exit->IsVisible());

  form_->HideCurrentRoom();
  EXPECT_FALSE(box->IsVisible());
}

}  // namespace
