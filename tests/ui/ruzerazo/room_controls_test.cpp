// The room window's own controls and chat input, and what reaches its message queue: the chat
// text's per-second rule, the top-most toggle, the request button's decision, the message
// lists' menu action, room commands that fail (the state is fetched again), the host seat for a
// user who left, and custom messages and members that reach the queue. The service is not
// there: every request fails at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "api/toast.h"
#include "app/log/log_secrets.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tab_box.h"
#include "ruzerazo/session/room_window_link.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/msg_item_base.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"
#include "ui/ruzerazo/room_window_fixture.h"

namespace room_controls_test {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

using room_window_fixture::kChatRoom;
using room_window_fixture::kMe;
using room_window_fixture::Room;
using room_window_fixture::RoomWindow;

// Builds a member with its profile fields filled in. Nickname and picture derive from the token,
// so members stay distinguishable: "guard-2" becomes "nick-guard-2".
RoomMember Complete(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = "1";
  m.birthday = "2000-01-01";
  return m;
}

// Whole seconds of the steady clock, cut off and not rounded: 12.9 s counts as 12. Changes to the
// wall clock do not disturb it.
int64_t MonotonicSecond() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each test starts with a freshly opened room of template 3. Tests that need another template or
// owner call Open again, which replaces form_, so pointers to the earlier window's controls must
// not be kept across it. Toasts reach the tests in two ways: texts given to the presenter collect
// in toasts_, while others appear as Toast windows that have to be looked up.
class RoomControlsTest : public ::testing::Test {
 protected:
  // The account is set once for the suite; its token kMe is what the tests use as room owner or
  // message sender to play the user's own part.
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = kMe;
    account.nickname = "我";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    // The presenter captures this fixture, so TearDown has to take it out again before the fixture
    // is destroyed.
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    Open(Room(3));
  }
  void TearDown() override {
    // Closing takes effect later, hence the wait. The room goes first, so that boxes and toasts
    // which appear during its closing are still caught by the loops below.
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    // Several boxes may be open and the lookup yields one at a time, so the loop destroys the
    // newest until none is found.
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    for (auto* t = FindNewestWindow<nim_comp::Toast>(); t; t = FindNewestWindow<nim_comp::Toast>()) t->DestroyWindow();
    SetToastPresenter(nullptr);
  }
  // Replaces the current room window. The old one must be gone first, or the lookup by RoomWindow
  // could still find it. A failed assertion leaves only this helper, and the calling test goes on.
  void Open(const RoomInfo& room) {
    if (RoomWindow()) {
      RoomWindow()->Close(10);
      ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    }
    form_ = ShowRuzeRazoForm(false, room);
    ASSERT_NE(form_, nullptr);
    // Lays the window out at once, so the tests need not wait for the event loop to do it.
    form_->ArrangeNow();
  }
  void Click(const wchar_t* name) {
    ui::Control* control = form_->FindControl(name);
    ASSERT_NE(control, nullptr) << nbase::WideToUTF8(name);
    // The event goes straight to the control, so neither its position nor its visibility matters
    // here.
    control->SendEvent(ui::kEventClick);
  }
  bool Toasted(const std::wstring& text) { return std::count(toasts_.begin(), toasts_.end(), text) > 0; }
  int ToastCount(const std::wstring& text) { return static_cast<int>(std::count(toasts_.begin(), toasts_.end(), text)); }
  // Waits for the start of a fresh second of the monotonic clock, so two steps that follow at
  // once fall into one second.
  static void AwaitFreshSecond() {
    // Polls until the counter steps, for instance from 41 to 42, so nearly a full second is left
    // on return. That takes a second at most; the limit of 3 s leaves room for a slow machine.
    const int64_t now = MonotonicSecond();
    ASSERT_TRUE(RunUntil([&] { return MonotonicSecond() > now; }, std::chrono::seconds(3)));
  }

  // These members exist before SetUp opens the window and outlive TearDown, so the room never runs
  // without the test's service address and voice service.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  ScopedTempDir log_dir_;
  RuzeRazoForm* form_ = nullptr;
  std::vector<std::wstring> toasts_;
};

TEST_F(RoomControlsTest, ChatSendsOncePerClockSecondBlankTextNeverAndKeepsARefusedText) {
  // An emptied input is the sign that a text was sent, and an unchanged one that it was refused or
  // ignored.
  auto* input = dynamic_cast<ui::RichEdit*>(form_->FindControl(L"input_edit"));
  ASSERT_NE(input, nullptr);
  input->SetText(L"   \r\n\t ");
  // Read back from the control and compared with that, since a rich edit may store line ends
  // differently from the text it was given.
  const std::wstring blank = input->GetText();
  Click(L"send");
  EXPECT_EQ(input->GetText(), blank);
  EXPECT_EQ(FindNewestWindow<nim_comp::Toast>(), nullptr);

  AwaitFreshSecond();
  // First text of a fresh second, so it goes out. The next one follows within the same second and
  // is refused.
  input->SetText(L"  大家好 ");
  Click(L"send");
  EXPECT_EQ(input->GetText(), L"");
  input->SetText(L"再说一句");
  // The Return key of the input sends as the button does.
  input->SendEvent(ui::kEventReturn);
  EXPECT_EQ(input->GetText(), L"再说一句");
  // The hint about sending too often is a Toast window, not a presenter text, so it is looked up
  // and read from its "content" control.
  auto* toast = FindNewestWindow<nim_comp::Toast>();
  ASSERT_NE(toast, nullptr);
  auto* content = dynamic_cast<ui::RichEdit*>(toast->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetText(), L"你发送太频繁啦");

  // The next clock second sends again.
  AwaitFreshSecond();
  Click(L"send");
  EXPECT_EQ(input->GetText(), L"");
}

TEST_F(RoomControlsTest, TheTopButtonsToggleTheWindowAndShowTheOtherState) {
  // Each button shows the present state and a click on it switches to the other, so exactly one of
  // the two is visible after every step. The form's own flag and the real window state are both
  // checked, as they could drift apart.
  ui::Control* top = form_->FindControl(L"btn_top");
  ui::Control* not_top = form_->FindControl(L"btn_not_top");
  ASSERT_TRUE(top && not_top);
  EXPECT_FALSE(form_->top_most());
  EXPECT_FALSE(top->IsVisible());
  EXPECT_TRUE(not_top->IsVisible());
  Click(L"btn_not_top");
  EXPECT_TRUE(form_->top_most());
  EXPECT_TRUE(form_->IsTopMost());
  EXPECT_TRUE(top->IsVisible());
  EXPECT_FALSE(not_top->IsVisible());
  Click(L"btn_top");
  EXPECT_FALSE(form_->top_most());
  EXPECT_FALSE(form_->IsTopMost());
  EXPECT_FALSE(top->IsVisible());
  EXPECT_TRUE(not_top->IsVisible());
}

TEST_F(RoomControlsTest, ClearingTheMessageListsEmptiesAllFour) {
  const wchar_t* lists[] = {L"msg_list_all", L"msg_list_reward", L"msg_list_jinchu", L"msg_list_chat"};
  for (const wchar_t* name : lists) {
    auto* list = dynamic_cast<ui::ListBox*>(form_->FindControl(name));
    ASSERT_NE(list, nullptr);
    // Plain labels are enough as rows, since clearing goes by list and not by row type. Three in
    // each give the clearing something to remove.
    for (int n = 0; n < 3; ++n) list->Add(new ui::Label());
  }
  auto* online = dynamic_cast<ui::ListBox*>(form_->FindControl(L"online_list"));
  // Not every check here is compulsory: if the window has no "online_list", the comparison at the
  // end is left out.
  const size_t online_rows = online ? online->GetCount() : 0;
  form_->ClearMessageLists();
  for (const wchar_t* name : lists) {
    EXPECT_EQ(dynamic_cast<ui::ListBox*>(form_->FindControl(name))->GetCount(), 0u);
  }
  // Other lists stay.
  if (online) {
    EXPECT_EQ(online->GetCount(), online_rows);
  }
}

// A text message with a fixed body; only the sender varies, because the row tests depend on whose
// row it is.
nim_ruzerazo::RuzeRazoMessage TextFrom(const std::string& sender) {
  nim_ruzerazo::RuzeRazoMessage text;
  text.msg_type_ = 0;
  text.msg_attach_ = "你好";
  text.from_id_ = sender;
  return text;
}

// Null if the name is unknown or belongs to another kind of control.
ui::ListBox* List(RuzeRazoForm* form, const wchar_t* name) {
  return dynamic_cast<ui::ListBox*>(form->FindControl(name));
}

// The menu a right click opened, once it is there; null when none opens.
ui::CMenuWnd* OpenedMenu(bool expected) {
  // Waiting works only for a menu that should come. For one that should not, the pending events
  // are run once and the lookup must then find nothing. A menu that fails to come gives null after
  // the wait, so callers have to check the result.
  ui::CMenuWnd* menu = nullptr;
  if (expected) {
    RunUntil([&] { return (menu = FindNewestWindow<ui::CMenuWnd>()) != nullptr; });
  } else {
    shell_ui_test::Flush();
    menu = FindNewestWindow<ui::CMenuWnd>();
  }
  return menu;
}

void Choose(ui::CMenuWnd* menu, const wchar_t* item) {
  ui::MenuElement* choice = menu->FindMenuItem(item);
  ASSERT_NE(choice, nullptr) << nbase::WideToUTF8(item);
  // The item needs its place in the menu before it can be clicked, so the layout is done first.
  menu->ArrangeNow();
  ui::testing::ClickControl(choice);
  // Waits for the menu to go, so that a later lookup cannot mistake it for a new one.
  EXPECT_TRUE(RunUntil([] { return FindNewestWindow<ui::CMenuWnd>() == nullptr; }));
}

// Adds one text row and one tip row, clicks their parts in turn and reads from the log how often a
// card was asked for.
TEST_F(RoomControlsTest, ARowsAvatarOrNameOpensTheSendersCardItsOtherPartsAndRowsOfNobodyDoNot) {
  talvo_test::LogCapture log(log_dir_.path() + "row_click.log");
  form_->AddTextMsgRow(TextFrom("tok-b"));
  form_->AddTipMsgRow("欢迎");
  ui::ListBox* all = List(form_, L"msg_list_all");
  ASSERT_EQ(all->GetCount(), 2u);
  auto* text_row = dynamic_cast<MsgItemBase*>(all->GetItemAt(0));
  auto* tip_row = dynamic_cast<MsgItemBase*>(all->GetItemAt(1));
  ASSERT_NE(text_row, nullptr);
  ASSERT_NE(tip_row, nullptr);
  ASSERT_EQ(tip_row->sender_token(), "");
  struct Case {
    MsgItemBase* row;
    const wchar_t* control;
    // The log runs through all cases, so the numbers add up: avatar 1, name 2, and then still 2
    // for the two clicks that must do nothing.
    int cards;  // user cards asked for so far
  };
  const Case cases[] = {
      {text_row, L"iv_avatar", 1},
      {text_row, L"name", 2},
      {text_row, L"text", 2},   // the text is no way to the card
      {tip_row, L"iv_avatar", 2},  // a tip is nobody's
  };
  for (const Case& c : cases) {
    ui::Control* control = c.row->FindSubControl(c.control);
    ASSERT_NE(control, nullptr) << nbase::WideToUTF8(c.control);
    control->SendEvent(ui::kEventClick);
    // Handles what the click may have posted before counting; otherwise a wrongly requested card
    // could arrive after the check.
    shell_ui_test::Flush();
    EXPECT_EQ(log.Count("RuzeRazoForm::QueryMemberForProfile"), c.cards) << nbase::WideToUTF8(c.control);
  }
}

// The owner comes from the room info, so each case opens its own room. A guest gets the card entry
// alone, the owner also the two rights entries, and the user's own row opens no menu.
TEST_F(RoomControlsTest, ARowsMenuOffersTheCardToAllMuteAndBlacklistToTheOwnerAndNoneAboutOneself) {
  struct Case {
    const char* owner;
    const char* sender;
    bool menu;
    bool rights;  // "mute" and "set_black" shown
  };
  const Case cases[] = {
      {"owner-token", "tok-b", true, false},
      {kMe, "tok-b", true, true},
      {kMe, kMe, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + " / " + c.sender);
    Open(Room(3, c.owner));
    // A numbered file per case keeps the counts separate, so "exactly one" below refers to this
    // case's choice.
    talvo_test::LogCapture log(log_dir_.path() + "row_menu" + std::to_string(++n) + ".log");
    form_->AddTextMsgRow(TextFrom(c.sender));
    auto* row = dynamic_cast<MsgItemBase*>(List(form_, L"msg_list_all")->GetItemAt(0));
    ASSERT_NE(row, nullptr);
    // A right click on the row's name belongs to the row.
    row->FindSubControl(L"name")->SendEvent(ui::kEventMouseMenu);
    ui::CMenuWnd* menu = OpenedMenu(c.menu);
    ASSERT_EQ(menu != nullptr, c.menu);
    if (!menu) continue;
    EXPECT_TRUE(menu->FindMenuItem(L"show_info")->IsVisible());
    EXPECT_EQ(menu->FindMenuItem(L"mute")->IsVisible(), c.rights);
    EXPECT_EQ(menu->FindMenuItem(L"set_black")->IsVisible(), c.rights);
    // The row may be gone by the time the user chooses: the menu holds the sender.
    form_->ClearMessageLists();
    Choose(menu, c.rights ? L"mute" : L"show_info");
    // Muting sends the member's mute command; the card is not built yet and logs.
    const char* done = c.rights ? "cmd::MuteMsg" : "RuzeRazoForm::QueryMemberForProfile";
    EXPECT_TRUE(RunUntil([&] { return log.Count(done) == 1; }, std::chrono::seconds(10))) << done;
    // The member shows as the log shows accounts.
    EXPECT_EQ(log.Count("message row menu: " + std::string(c.rights ? "mute" : "show_info") + " for " +
                        LoggedAccount("tok-b")),
              1);
  }
}

// The right click goes to the list itself here, not to a row, and so leads to a different menu
// from the sender's.
TEST_F(RoomControlsTest, TheMessageListMenuEmptiesTheFourListsAndOpensForTheOwnerOnly) {
  const wchar_t* lists[] = {L"msg_list_all", L"msg_list_reward", L"msg_list_jinchu", L"msg_list_chat"};
  for (const bool owner : {false, true}) {
    SCOPED_TRACE(owner);
    Open(Room(3, owner ? kMe : "owner-token"));
    // One row per list, so that a count of 0 afterwards proves the clearing.
    for (const wchar_t* name : lists) List(form_, name)->Add(new ui::Label());
    List(form_, L"msg_list_all")->SendEvent(ui::kEventMouseMenu);
    ui::CMenuWnd* menu = OpenedMenu(owner);
    ASSERT_EQ(menu != nullptr, owner);
    if (!menu) continue;
    Choose(menu, L"clear_msg");
    for (const wchar_t* name : lists) EXPECT_EQ(List(form_, name)->GetCount(), 0u) << nbase::WideToUTF8(name);
  }
}

TEST_F(RoomControlsTest, ChoosingAMessagePageShowsItsEndAndForgetsItsUnreadRows) {
  nim_ruzerazo::RuzeRazoMessage text;
  text.msg_type_ = 0;
  text.msg_attach_ = "你好";
  text.from_id_ = "b";
  form_->AddTextMsgRow(text);
  form_->AddTextMsgRow(text);
  // Two chat rows count as two unread. Without this check the 0 after choosing the page would
  // prove nothing.
  ASSERT_EQ(form_->unread().Get(MsgList::kChat), 2);
  // The tip is switched on by hand, so its disappearance can be tied to choosing the page.
  form_->ShowNewMsgTip(MsgList::kChat, true);
  ui::Control* tip = form_->FindControl(L"tip_new_msg_chat");
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsOwnVisible());
  ui::Control* page = form_->FindControl(L"chat_msg");
  ASSERT_NE(page, nullptr);
  page->SendEvent(ui::kEventSelect);
  EXPECT_EQ(form_->unread().Get(MsgList::kChat), 0);
  EXPECT_FALSE(tip->IsOwnVisible());
  auto* pages = dynamic_cast<ui::TabBox*>(form_->FindControl(L"list_tab_msg"));
  ASSERT_NE(pages, nullptr);
  // Pages count from 0, so 3 is the fourth one.
  EXPECT_EQ(pages->GetCurSel(), 3);
}

TEST_F(RoomControlsTest, TheFirstOnlineQueryMovesTheLoadStateOnAndOnlyOnce) {
  talvo_test::LogCapture log(log_dir_.path() + "room.log");
  // The room opens in state 0; selecting the online option makes the first query and moves it to
  // 1.
  ASSERT_EQ(form_->start_status(), 0);
  ui::Control* online = form_->FindControl(L"option_online");
  ASSERT_NE(online, nullptr);
  online->SendEvent(ui::kEventSelect);
  EXPECT_EQ(form_->start_status(), 1);
  EXPECT_TRUE(RunUntil([&] { return log.Count("start_status_ Changed from 0 to 1") == 1; }));
  // A second query leaves the state where it is.
  online->SendEvent(ui::kEventSelect);
  EXPECT_EQ(form_->start_status(), 1);
}

// Follows one failed command through its stages: the result line with ret 0, a new fetch of the
// room info and the toast for the user.
TEST_F(RoomControlsTest, AFailedCommandIsToldAndTheRoomStateFetchedAgain) {
  talvo_test::LogCapture log(log_dir_.path() + "room.log");
  form_->SendMuteSeat(2);
  ASSERT_TRUE(RunUntil([&] { return log.Count("MuteSeat ---- ret 0 code") == 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(RunUntil([&] { return log.Count("cmd::GetRoomInfo:") >= 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(RunUntil([&] { return Toasted(L"服务器连接失败"); }));
  // Checked last, after the failure has been handled, so a repeated command would show up as a
  // second line.
  EXPECT_EQ(log.Count("cmd::MuteSeat:"), 1);
}

TEST_F(RoomControlsTest, TheHostSeatIsRefusedForAUserNotInTheRoomAlsoAfterLeavingAGuestSeat) {
  talvo_test::LogCapture log(log_dir_.path() + "room.log");
  // Whether someone is in the room is decided by the member cache, so dropping the entry stands
  // for leaving.
  RuzeRazoManager::GetInstance()->RemoveCachedMember("gone");
  form_->SendUpHostSeat(-1, "gone");
  EXPECT_TRUE(Toasted(L"该用户不在房间内，不能上麦!") || RunUntil([&] { return Toasted(L"该用户不在房间内，不能上麦!"); }));
  // The refusal comes before any request, so the log holds no command line.
  EXPECT_EQ(log.Count("cmd::UpHostSeat:"), 0);

  // Leaving a guest seat for the host seat: the host seat follows the (failed) leave.
  RuzeRazoManager::GetInstance()->RemoveCachedMember(kMe);
  // Removes the toast of the first part, which has the same text and would satisfy the wait below
  // at once.
  toasts_.clear();
  form_->SetPendingHostSeat(true);
  form_->SendSpeakFinished(3);
  ASSERT_TRUE(RunUntil([&] { return Toasted(L"该用户不在房间内，不能上麦!"); }, std::chrono::seconds(10)));
  EXPECT_EQ(log.Count("SpeakFinished ---- ret 0 code"), 1);
  // Once only: the pending mark is spent.
  form_->SendSpeakFinished(3);
  ASSERT_TRUE(RunUntil([&] { return log.Count("SpeakFinished ---- ret 0 code") == 2; }, std::chrono::seconds(10)));
  // The second result is in; running the pending events gives an unwanted second toast its chance
  // to appear before the count.
  shell_ui_test::Flush();
  EXPECT_EQ(ToastCount(L"该用户不在房间内，不能上麦!"), 1);
}

// One button, three outcomes, decided by template and ownership: a guest in template 3 requests to
// speak, the owner takes the host seat in either template, and a guest in template 4 is refused
// while nobody hosts.
TEST_F(RoomControlsTest, TheRequestButtonRequestsTakesTheHostSeatOrAsksForAGuardSeat) {
  struct Case {
    int templet;
    std::string owner;
    std::string sent;  // the request line the click leads to, or
    std::wstring toast;  // the toast that refuses it
  };
  const Case cases[] = {
      {3, "owner-token", "cmd::SpeakRequest:", L""},
      {3, kMe, "cmd::UpHostSeat:", L""},
      // A guard seat is a host's: with the host seat empty there is none to ask for.
      {4, "owner-token", "", L"暂无主持人，无法上麦~"},
      {4, kMe, "cmd::UpHostSeat:", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent + " in template " + std::to_string(c.templet));
    Open(Room(c.templet, c.owner));
    // The user must be in the member cache, or the owner's cases would end in the refusal for
    // people who are not in the room.
    RuzeRazoManager::GetInstance()->CacheMember(Complete(kMe));
    // Template and owner together make the file name unique, for example
    // "request3owner-token.log".
    talvo_test::LogCapture log(log_dir_.path() + "request" + std::to_string(c.templet) + c.owner + ".log");
    auto* button = form_->FindControl(L"speak_request");
    ASSERT_NE(button, nullptr);
    button->SetDataID(L"lineup");
    // Opening the room may already have left toasts of failed requests, and only those caused by
    // the click should count.
    toasts_.clear();
    Click(L"speak_request");
    if (c.toast.empty()) {
      EXPECT_TRUE(RunUntil([&] { return log.Count(c.sent) >= 1; }));
    } else {
      EXPECT_TRUE(RunUntil([&] { return Toasted(c.toast); }));
      // The missing host is noticed before the guard info is requested.
      EXPECT_EQ(log.Count("api::GetMyRadioGuardInfo"), 0);
    }
  }
}

TEST_F(RoomControlsTest, CustomMessagesAndMembersReachTheQueueImagesAndForeignRoomsDoNot) {
  auto message = [](int type, const std::string& attach, const std::string& from) {
    nim_ruzerazo::RuzeRazoMessage msg;
    msg.msg_type_ = type;
    msg.msg_attach_ = attach;
    msg.from_id_ = from;
    return msg;
  };
  // Opening the room may have queued something already, so every count below is relative to this
  // one.
  const size_t before = form_->queued_messages();
  form_->OnReceiveMsg(kChatRoom, message(0, "大家好", "b"));
  form_->OnReceiveMsg(kChatRoom, message(1, "pic", "b"));
  form_->OnReceiveMsg(kChatRoom, message(100, R"({"type":303,"data":{"gift_name":"玫瑰"}})", "talvo_room_service"));
  form_->OnReceiveMsg(kChatRoom, message(100, R"({"type":303,"data":{"gift_name":"假的"}})", "b"));
  form_->OnReceiveMsg(kChatRoom + 1, message(0, "别处", "b"));
  // Two of the five count: the text and the custom message from "talvo_room_service". The picture,
  // the same custom type sent by a member and the text for another room id are dropped.
  EXPECT_EQ(form_->queued_messages(), before + 2);

  // The own text shows on 200 only; another code says so and shows nothing.
  form_->OnSendMsgResult(kChatRoom, 200, message(0, "我的", kMe));
  form_->OnSendMsgResult(kChatRoom, 500, message(0, "失败", kMe));
  EXPECT_EQ(form_->queued_messages(), before + 3);
  EXPECT_TRUE(RunUntil([&] { return Toasted(L"消息发送失败"); }));

  nim_ruzerazo::RuzeRazoNotification in;
  in.id_ = 301;
  in.operator_id_ = "tok-x";
  in.operator_nick_ = "X";
  // An extension that cannot be parsed does not keep the member out: the entry is still queued and
  // the member listed.
  in.ext_ = "not json";
  form_->OnMemberIn(in);
  EXPECT_EQ(form_->queued_messages(), before + 4);
  EXPECT_TRUE(form_->online_members().Contains("tok-x"));
  // The same record with id 302 now reports the member leaving, which adds one more queue entry
  // and takes the token off the online list.
  in.id_ = 302;
  form_->OnMemberOut(in);
  EXPECT_EQ(form_->queued_messages(), before + 5);
  EXPECT_FALSE(form_->online_members().Contains("tok-x"));
}

// Fills four seats in each template, then changes the host. Only template 4 loses its guests.
TEST_F(RoomControlsTest, AHostChangeEmptiesTheGuardSeatsOfARadioRoomOnly) {
  for (int templet : {3, 4}) {
    SCOPED_TRACE(templet);
    Open(Room(templet));
    talvo_test::LogCapture log(log_dir_.path() + "host" + std::to_string(templet) + ".log");
    for (int seat = 0; seat < 4; ++seat) {
      const std::string token = "guard-" + std::to_string(seat);
      RuzeRazoManager::GetInstance()->CacheMember(Complete(token));
      nim_ruzerazo::RuzeRazoNotification n;
      n.id_ = 312;
      // Seats a guest through the room command the window also handles in use; seat 2 gives token
      // "guard-2" with "seatIndex":"2".
      n.ext_ = R"({"cmd":"07","token":")" + token + R"(","seatIndex":")" + std::to_string(seat) + R"("})";
      form_->OnRoomCommand(n);
    }
    // The commands go in by seat order, so waiting for the last guest covers the earlier ones.
    ASSERT_TRUE(RunUntil([&] { return form_->seats().IsOnSeat("guard-3"); }));
    form_->RequestChangeHost("");
    for (int seat = 0; seat < 4; ++seat) {
      // Read directly after the call with no wait, so the seats are emptied on request and not on
      // the service's answer, which is a failure here.
      EXPECT_EQ(form_->seats().Guest(seat)->occupied(), templet != 4) << seat;
    }
    EXPECT_TRUE(RunUntil([&] { return log.Count("api::ChangeHost:") == 1; }));
    EXPECT_TRUE(RunUntil([&] { return log.Count("ChangeHost ---- ret 0 code") == 1; }, std::chrono::seconds(10)));
  }
}

TEST_F(RoomControlsTest, RightsAskTheOwnerTheAdminListAndTheHostSeat) {
  EXPECT_FALSE(form_->IsOwner());
  EXPECT_FALSE(IsSelfAdmin());
  // Nobody on the host seat: the empty token "is" the host.
  EXPECT_EQ(form_->GetHostToken(), "");
  // The check compares tokens, so with an empty host seat an empty token passes. Code that may
  // hold an empty token has to test for that itself.
  EXPECT_TRUE(form_->IsHost(""));
  EXPECT_FALSE(form_->IsHost(kMe));
  Open(Room(3, kMe));
  EXPECT_TRUE(form_->IsOwner());
}

// Two losses are posted before the window can react; only the first may close it and supply the
// text.
TEST_F(RoomControlsTest, ALostLinkClosesTheWindowOnceWithItsText) {
  form_->PostLinkLostClose(L"聊天室链接已断开，请退出重新进入。");
  form_->PostLinkLostClose(L"second");
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  // Lets a second box appear, if one was posted, before they are counted.
  shell_ui_test::Flush();
  int boxes = 0;
  for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) {
    auto* content = dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetText(), L"聊天室链接已断开，请退出重新进入。");
    // Destroying each box after reading it lets the loop reach the next one, so the count covers
    // all of them.
    box->DestroyWindow();
    ++boxes;
  }
  EXPECT_EQ(boxes, 1);
}

// Dispatch orders and the guard ranking are the host's: without the user on the host seat the
// buttons say so and ask the service nothing.
TEST_F(RoomControlsTest, WithoutTheHostSeatADispatchIsRefusedAndThereIsNoGuardRanking) {
  // Each case names the template that has the button, the refusal text and the request that must
  // stay out of the log.
  struct Case {
    int templet;
    const wchar_t* button;
    const wchar_t* toast;
    const char* not_asked;
  };
  const Case cases[] = {
      {1, L"btn_dispatch_order", L"只有当前主持人才可以派单哦~", "api::GetDispatchOrderCategory"},
      {4, L"btn_guard_rank", L"暂无守护", "api::GetRadioGuardRank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templet);
    Open(Room(c.templet));
    talvo_test::LogCapture log(log_dir_.path() + "host-only" + std::to_string(c.templet) + ".log");
    toasts_.clear();
    Click(c.button);
    EXPECT_TRUE(RunUntil([&] { return Toasted(c.toast); }));
    Click(c.button);  // refused again: nothing is held back by the first click
    // Two equal toasts, one for each click, show that the second click was handled and not
    // swallowed.
    EXPECT_TRUE(RunUntil([&] { return ToastCount(c.toast) == 2; }));
    shell_ui_test::Flush();
    // Looked at after both refusals and the pending events, so a late request would be seen too.
    EXPECT_EQ(log.Count(c.not_asked), 0);
  }
}

}  // namespace
