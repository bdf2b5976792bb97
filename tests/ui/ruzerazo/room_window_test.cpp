// The room window on its own: what its header shows as the road goes, the close request and the
// real close (also under a box), Escape, a leave before the room was entered, members in and out
// (bad extensions included), an order message taking a member off the wait list, an enter result
// of another room, a chat room the IM SDK gave up, and the window link it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "api/toast.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/window/window_messages.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_service_env.h"
#include "test_audio_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/quit_box/quit_box.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

std::wstring Text(ui::Window* window, const wchar_t* name) {
  auto* label = dynamic_cast<ui::Label*>(window->FindControl(name));
  return label ? label->GetText() : L"<none>";
}

// A room whose "mixed" no engine serves: the road fails at the voice step.
RoomInfo Room(const std::string& mixed = "") {
  RoomInfo room;
  room.room_id = "100007";
  room.room_no = "8007";
  room.room_title = "音乐分享会";
  room.room_tag = "交友";
  room.templet = 3;
  room.chat_room_id = 5000000007;
  room.online_user_count = "12";
  room.mixed = mixed;
  room.user_model.nickname = "小音符";
  return room;
}

nim_ruzerazo::RuzeRazoNotification Notification(int id, const std::string& op, const std::string& nick,
                                                const std::string& ext, const std::string& target = "") {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = id;
  n.operator_id_ = op;
  n.operator_nick_ = nick;
  n.ext_ = ext;
  if (!target.empty()) n.target_ids_ = {target};
  return n;
}

class RoomWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = "my-token";
    account.nickname = "我";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    form_ = ShowRuzeRazoForm(false, Room("1"));
    ASSERT_NE(form_, nullptr);
    form_->ArrangeNow();
  }
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    SetToastPresenter(nullptr);
  }
  // A room whose voice engine the program cannot choose, with its failure box up.
  void OpenFailingRoom() {
    form_->Close(10);
    ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    form_ = ShowRuzeRazoForm(false, Room("0"));
    ASSERT_NE(form_, nullptr);
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  }
  bool Toasted(const std::wstring& text) {
    return std::find(toasts_.begin(), toasts_.end(), text) != toasts_.end();
  }

  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  // An engine that never answers the voice login: the road waits (10 s) while a test looks.
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  RuzeRazoForm* form_ = nullptr;
  std::vector<std::wstring> toasts_;
};

TEST_F(RoomWindowTest, TheHeaderShowsTheRoomAndTheFailureTheBoxClosesTheWindow) {
  EXPECT_EQ(Text(form_, L"room_title"), L"音乐分享会");
  EXPECT_TRUE(RunUntil([&] { return Text(form_, L"enter_state") == L"正在进入房间…"; }));
  OpenFailingRoom();
  auto* content = dynamic_cast<ui::RichEdit*>(FindNewestWindow<MsgBox>()->FindControl(L"content"));
  EXPECT_EQ(content->GetText(), L"暂不支持该混流方案");
  EXPECT_EQ(Text(form_, L"room_id"), L"ID：8007");
  EXPECT_EQ(Text(form_, L"online_count"), L"在线：12");
  EXPECT_EQ(Text(form_, L"lb_owner_name"), L"房主：小音符");
  EXPECT_EQ(Text(form_, L"enter_state"), L"进入房间失败");
  EXPECT_TRUE(HasRoomWindow());
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_NO);
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  // The destroyed window took its faces off the session's link.
  EXPECT_FALSE(HasRoomWindow());
}

TEST_F(RoomWindowTest, EscapeKeepsItACloseRequestAsksTheRealCloseGoesEvenUnderABox) {
  ui::WindowHandle handle = form_->GetHWND();
  form_->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
  shell_ui_test::Flush();
  EXPECT_TRUE(ui::IsWindow(handle));

  form_->Close();
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<QuitBox>() != nullptr; }));
  EXPECT_TRUE(ui::IsWindow(handle));
  // The real close does not wait for the question to be answered.
  form_->Close(10);
  EXPECT_TRUE(RunUntil([&] { return !ui::IsWindow(handle); }));
  EXPECT_TRUE(RunUntil([] { return FindNewestWindow<QuitBox>() == nullptr; }));
}

TEST_F(RoomWindowTest, TheQuitBoxsAnswerMinimisesLeavesOrDoesNothing) {
  form_->OnQuitBoxResult(kQuitBoxNo, kQuitLeave);
  shell_ui_test::Flush();
  EXPECT_FALSE(form_->leaving());
  form_->OnQuitBoxResult(kQuitBoxYes, kQuitMinimize);
  EXPECT_TRUE(RunUntil([&] { return form_->IsMinimized(); }));
  EXPECT_FALSE(form_->leaving());
  form_->OnQuitBoxResult(kQuitBoxYes, kQuitLeave);
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
}

TEST_F(RoomWindowTest, LeavingARoomNeverEnteredClosesTheWindowAtOnce) {
  EXPECT_FALSE(InRoomFlag());
  form_->EnsureLeave();
  EXPECT_TRUE(form_->leaving());
  EXPECT_EQ(Text(form_, L"enter_state"), L"正在离开房间…");
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
}

TEST_F(RoomWindowTest, MembersInAndOutKeepTheListAndTheCountBadExtensionsIncluded) {
  auto* list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"online_list"));
  ASSERT_NE(list, nullptr);
  const struct {
    const char* op;
    const char* nick;
    const char* ext;
    const wchar_t* shown;  // the row's text, nullptr for no row
  } ins[] = {
      {"tok-a", "sdk-a", R"({"token":"tok-a","nickname":"阿A","diamond_vip_level_v2":"3"})", L"阿A"},
      {"tok-b", "sdk-b", "not json", L"sdk-b"},
      {"tok-c", "sdk-c", R"(["an","array"])", L"sdk-c"},
      {"tok-s", "super", R"({"token":"tok-s","nickname":"超管","superManager":"1"})", nullptr},
      {"", "", "{", nullptr},
  };
  for (const auto& in : ins) {
    form_->OnMemberIn(Notification(301, in.op, in.nick, in.ext));
    if (in.shown) {
      // The list makes its rows once the changes are over.
      ASSERT_TRUE(RunUntil([&] { return list->FindSubControl(nbase::UTF8ToWide(in.op)) != nullptr; })) << in.op;
      auto* row = dynamic_cast<ui::Box*>(list->FindSubControl(nbase::UTF8ToWide(in.op)));
      ASSERT_NE(row, nullptr) << in.op;
      auto* name = dynamic_cast<ui::Label*>(row->FindSubControl(L"name"));
      ASSERT_NE(name, nullptr) << in.op;
      EXPECT_EQ(name->GetText(), in.shown);
    }
  }
  EXPECT_EQ(list->GetCount(), 3u);
  EXPECT_EQ(Text(form_, L"online_count"), L"在线：3");
  // The VIP member first, with his level's badge, then the later entries.
  EXPECT_EQ(list->GetItemAt(0)->GetName(), L"tok-a");
  for (const auto& [token, badge] : {std::pair{L"tok-a", true}, std::pair{L"tok-c", false}}) {
    auto* row = dynamic_cast<ui::Box*>(list->FindSubControl(token));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindSubControl(L"vip")->IsOwnVisible(), badge) << row->GetUTF8Name();
  }
  // A second in of the same member adds no row.
  form_->OnMemberIn(Notification(301, "tok-b", "sdk-b", "not json"));
  shell_ui_test::Flush();
  EXPECT_EQ(list->GetCount(), 3u);
  EXPECT_TRUE(RuzeRazoManager::GetInstance()->IsMemberCached("tok-b"));

  form_->OnMemberOut(Notification(302, "tok-b", "sdk-b", ""));
  // A kick takes out its target, not the kicker.
  form_->OnMemberOut(Notification(313, "tok-admin", "admin", "", "tok-a"));
  form_->OnMemberOut(Notification(302, "nobody", "", ""));
  form_->OnMemberOut(Notification(313, "tok-admin", "admin", ""));
  EXPECT_TRUE(RunUntil([&] { return list->GetCount() == 1u; }));
  EXPECT_EQ(list->GetItemAt(0)->GetName(), L"tok-c");
  EXPECT_EQ(Text(form_, L"online_count"), L"在线：1");
}

RoomMember CompleteMember(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = "1";
  m.birthday = "2000-01-01";
  return m;
}

TEST_F(RoomWindowTest, RoomCommandsMoveUsersThroughTheWaitListAndOntoAndOffTheSeats) {
  RuzeRazoManager::GetInstance()->CacheMember(CompleteMember("tok-b"));
  RuzeRazoManager::GetInstance()->CacheMember(CompleteMember("my-token"));
  const SeatBoard& seats = form_->seats();
  // Not JSON, not an object, no "cmd": nothing happens.
  for (const char* ext : {"not json", R"(["cmd","03"])", R"({"token":"tok-b","seatIndex":"2"})"}) {
    form_->OnRoomCommand(Notification(312, "", "", ext));
  }
  form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"01","token":"tok-b"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->wait_lists().Contains("tok-b"); }));
  EXPECT_FALSE(seats.IsOnSeat("tok-b"));
  // The waiting member shows as a row named by his token, and the tab counts him.
  auto* wait_list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"wait_list"));
  ASSERT_NE(wait_list, nullptr);
  ASSERT_EQ(wait_list->GetCount(), 1u);
  EXPECT_EQ(wait_list->GetItemAt(0)->GetName(), L"tok-b");
  auto* wait_name = dynamic_cast<ui::Label*>(
      dynamic_cast<ui::Box*>(wait_list->GetItemAt(0))->FindSubControl(L"name"));
  ASSERT_NE(wait_name, nullptr);
  EXPECT_EQ(wait_name->GetText(), L"nick-tok-b");
  auto* wait_tab = dynamic_cast<ui::Label*>(form_->FindControl(L"opt_wait_1"));
  ASSERT_NE(wait_tab, nullptr);
  EXPECT_NE(wait_tab->GetText().find(L"(1)"), std::wstring::npos) << wait_tab->GetText();

  form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"03","token":"tok-b","seatIndex":"2"})"));
  ASSERT_TRUE(RunUntil([&] { return seats.IsOnSeat("tok-b"); }));
  EXPECT_EQ(seats.Guest(2)->nickname, "nick-tok-b");
  EXPECT_FALSE(form_->wait_lists().Contains("tok-b"));
  EXPECT_EQ(wait_list->GetCount(), 0u);
  EXPECT_EQ(wait_tab->GetText().find(L"("), std::wstring::npos) << wait_tab->GetText();
  EXPECT_TRUE(form_->IsOnSeat("tok-b"));

  // The local user carried onto a seat starts muted; taken off, he is off seat again.
  form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"07","token":"my-token","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return seats.IsOnSeat("my-token"); }));
  EXPECT_EQ(form_->self_mic_state(), self_mic::kMuted);
  form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"10","token":"","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return seats.Guest(5)->state == seat_state::kLocked; }));
  EXPECT_EQ(form_->self_mic_state(), self_mic::kOffSeat);
  EXPECT_FALSE(seats.IsOnSeat("my-token"));

  form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"09","token":"tok-b","seatIndex":"2"})"));
  ASSERT_TRUE(RunUntil([&] { return !seats.IsOnSeat("tok-b"); }));
  EXPECT_EQ(form_->GetHostToken(), "");
}

TEST_F(RoomWindowTest, AnOrderMessageTakesItsMemberOffTheShownWaitList) {
  RuzeRazoManager::GetInstance()->CacheMember(CompleteMember("tok-b"));
  auto* wait_list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"wait_list"));
  ASSERT_NE(wait_list, nullptr);
  for (const char* type : {"406", "407"}) {
    SCOPED_TRACE(type);
    form_->OnRoomCommand(Notification(312, "", "", R"({"cmd":"01","token":"tok-b"})"));
    ASSERT_TRUE(RunUntil([&] { return wait_list->GetCount() == 1; }));
    nim_ruzerazo::RuzeRazoMessage order;
    order.msg_type_ = nim_ruzerazo::kMsgTypeCustom;
    order.from_id_ = kRoomServiceAccount;
    order.msg_attach_ = std::string(R"({"type":)") + type + R"(,"data":{"userId":"tok-b"}})";
    form_->OnReceiveMsg(5000000007, order);
    // The row goes with the member, not at the next command.
    EXPECT_TRUE(RunUntil([&] { return wait_list->GetCount() == 0; }));
    EXPECT_FALSE(form_->wait_lists().Contains("tok-b"));
  }
}

TEST_F(RoomWindowTest, AnotherRoomsEnterResultChangesNothingAFailedOneClosesTheWindow) {
  form_->OnEnter(42, kNIMRuzeRazoEnterStepResult, 200, {}, {});
  shell_ui_test::Flush();
  EXPECT_FALSE(InRoomFlag());
  ASSERT_NE(RoomWindow(), nullptr);
  EXPECT_EQ(form_->entry_state(), RoomEntryState::kOpened);
  form_->OnEnter(RuzeRazoManager::GetInstance()->GetRoomId(), kNIMRuzeRazoEnterStepResult, 404, {}, {});
  EXPECT_FALSE(InRoomFlag());
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
}

// The chat room's entry may answer before the room state: until that state lifts the loading
// cover, the header says what the cover says, not that the room was entered.
TEST_F(RoomWindowTest, TheHeaderClaimsTheEntryOnlyOnceTheRoomStateLiftedTheCover) {
  auto* cover = dynamic_cast<ui::Box*>(form_->FindControl(L"box_loading"));
  ASSERT_NE(cover, nullptr);
  std::wstring cover_text;
  for (size_t i = 0; i < cover->GetCount(); ++i) {
    if (auto* label = dynamic_cast<ui::Label*>(cover->GetItemAt(i))) cover_text = label->GetText();
  }
  ASSERT_FALSE(cover_text.empty());
  ASSERT_TRUE(RunUntil([&] { return form_->entry_state() == RoomEntryState::kOpened; }));
  EXPECT_EQ(Text(form_, L"enter_state"), cover_text);

  form_->OnEnter(RuzeRazoManager::GetInstance()->GetRoomId(), kNIMRuzeRazoEnterStepResult, 200, {}, {});
  EXPECT_EQ(form_->entry_state(), RoomEntryState::kEntered);
  EXPECT_TRUE(cover->IsVisible());
  EXPECT_EQ(Text(form_, L"enter_state"), cover_text);

  form_->HideLoadingCover();
  EXPECT_EQ(Text(form_, L"enter_state"), L"已进入房间");
  // Leaving says so, whatever came before.
  form_->EnsureLeave();
  EXPECT_EQ(Text(form_, L"enter_state"), L"正在离开房间…");
}

TEST_F(RoomWindowTest, ALinkErrorAndAMutedSendAreToldAndTheWindowStays) {
  form_->OnLinkError(L"本地网络差， 已掉线 . . .");
  form_->OnSendMsgResult(5000000007, 13004, {});
  shell_ui_test::Flush();
  EXPECT_TRUE(Toasted(L"本地网络差， 已掉线 . . ."));
  EXPECT_TRUE(Toasted(L"您处于禁言状态，请5分钟后再进行此操作"));
  // Fewer than three errors leave the window open.
  EXPECT_NE(RoomWindow(), nullptr);
}

TEST_F(RoomWindowTest, AChatRoomTheImSdkGaveUpEndsTheRoomVoiceIncludedAtOnce) {
  auto leaves = [this] {
    const auto calls = voice_.calls();
    return std::count(calls.begin(), calls.end(), "Leave");
  };
  const auto leaves_before = leaves();
  form_->OnLinkError(L"聊天室链接已断开，请退出重新进入。");
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  // Not the three errors a passing outage takes: one is enough, and the voice goes with the room.
  EXPECT_TRUE(RunUntil([&] { return leaves() > leaves_before; })) << "the voice engine left";
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  auto* content = dynamic_cast<ui::RichEdit*>(FindNewestWindow<MsgBox>()->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetText(), L"聊天室链接已断开，请退出重新进入。");
}

TEST_F(RoomWindowTest, AnOlderWindowsDestructionLeavesTheNewerWindowAttached) {
  RuzeRazoForm* older = form_;
  RuzeRazoForm* newer = ShowRuzeRazoForm(false, Room());
  ASSERT_NE(newer, nullptr);
  ui::WindowHandle older_handle = older->GetHWND();
  older->Close(10);
  ASSERT_TRUE(RunUntil([&] { return !ui::IsWindow(older_handle); }));
  EXPECT_TRUE(HasRoomWindow());
  newer->Close(10);
  EXPECT_TRUE(RunUntil([] { return !HasRoomWindow(); }));
}

}  // namespace
