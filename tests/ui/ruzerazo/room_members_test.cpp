// The room window's member rows and the actions on them and on seats: wait rows that let the
// host accept once and refuse, online rows whose buttons follow the local user's rights, kicks
// and mutes refused or sent, the seat menus' commands, the speaker picker and the room menu's
// rights. The service is not there: every request fails at once, and what was sent is read
// from the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "api/toast.h"
#include "log_capture.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"
#include "ui/ruzerazo/room_window_fixture.h"

namespace room_members_test {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

using room_window_fixture::kChatRoom;
using room_window_fixture::kMe;
using room_window_fixture::Room;
using room_window_fixture::RoomWindow;

// The nickname is built from the token, and tests rely on that: "tok-b" appears as "nick-tok-b" in
// the recorded dialog calls. Name, avatar, gender and birthday are all filled, so rows have a
// complete record to draw.
RoomMember Member(const std::string& token, const std::string& gender = "1") {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = gender;
  m.birthday = "2000-01-01";
  return m;
}

// In these tests id 301 goes with a member entering, 302 with one leaving and 312 with a room
// command. The operator is the member who enters or leaves; the details, if any, are the JSON in
// `ext`.
nim_ruzerazo::RuzeRazoNotification Notification(int id, const std::string& op, const std::string& ext) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = id;
  n.operator_id_ = op;
  n.operator_nick_ = "nick-" + op;
  n.ext_ = ext;
  return n;
}

// Records what the window asked its dialogs for.
class RecordingDialogs final : public RoomDialogs {
 public:
  void ShowSpeakerSetting(ui::WindowHandle, const std::vector<RoomMember>& candidates, ui::EventCallback,
                          ui::EventCallback) override {
    // Stored by value, because the window's list need not live longer than this call.
    speaker_lists.push_back(candidates);
  }
  void ShowHostSetting(ui::WindowHandle, const std::string& host, std::function<void(const std::string&)>) override {
    calls.push_back("host:" + host);
  }
  void ShowAdminSetting(ui::WindowHandle, const std::string& room, int64_t) override { calls.push_back("admin:" + room); }
  void ShowBlackListSetting(ui::WindowHandle, const std::string& room, int64_t) override {
    calls.push_back("blacklist:" + room);
  }
  void ShowInBlackDetail(ui::WindowHandle, const std::string& room_template, const std::string& token,
                         const std::string& nickname,
                         std::function<void(const std::string&, const std::string&)> chosen) override {
    calls.push_back("inblack:" + room_template + ":" + token + ":" + nickname);
    // The callback is kept instead of being run, so a test can choose the reason itself and at its
    // own moment.
    black_chosen = std::move(chosen);
  }
  void ShowDaShang(ui::WindowHandle, int, const std::string& token, const std::vector<RoomMember>& recipients) override {
    // Only the number of recipients is recorded, so a gift to the host alone reads
    // "dashang:tok-b:1".
    calls.push_back("dashang:" + token + ":" + std::to_string(recipients.size()));
  }

  std::vector<std::vector<RoomMember>> speaker_lists;
  // One text per request in the order asked, with a prefix naming the dialog. Tests compare these
  // texts literally, so a changed format changes the expectations too.
  std::vector<std::string> calls;
  std::function<void(const std::string&, const std::string&)> black_chosen;
};

// Each test gets a member's window of a template 3 room with recording dialogs in place. Commands
// and notifications are handed straight to the window, and the test then pumps messages until the
// rows, seats, log or toasts show the result.
class RoomMembersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come before the first window is built, because the tests expect to find the seats in
    // the skin as UiSeatView controls.
    RegisterSeatViewControl();
    AccountInfo account;
    account.token = kMe;
    account.nickname = "我";
    account.gender = "1";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    // The lambda captures the fixture, so TearDown must take the presenter out before the fixture
    // goes.
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    SetRoomDialogs(dialogs_);
    Open(Room(3));
  }
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    // Unlike message boxes, toast windows need no answer and may still be up when a test ends.
    // Both kinds are cleared so that the next test does not find them, with a fresh search after
    // each destroy because the old pointer is dead.
    for (auto* t = FindNewestWindow<nim_comp::Toast>(); t; t = FindNewestWindow<nim_comp::Toast>()) t->DestroyWindow();
    SetToastPresenter(nullptr);
    SetRoomDialogs(nullptr);
  }
  // Replaces whatever room window is open. The old one has to be gone first, since the lookup by
  // name could otherwise return it instead of the new window.
  void Open(const RoomInfo& room) {
    if (RoomWindow()) {
      RoomWindow()->Close(10);
      ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    }
    form_ = ShowRuzeRazoForm(false, room);
    ASSERT_NE(form_, nullptr);
    form_->ArrangeNow();
    // The room as the session holds it once the road ran (the rows read the owner there).
    RuzeRazoManager::GetInstance()->SetRoomInfo(room);
    // Commands name members by token only, so the four tokens the tests use are cached with full
    // records in advance.
    for (const char* token : {kMe, "tok-b", "tok-c", "owner-token"}) {
      RuzeRazoManager::GetInstance()->CacheMember(Member(token));
    }
  }
  // Room commands have no operator here; whom they concern stands in the JSON's "token".
  void Command(const std::string& ext) { form_->OnRoomCommand(Notification(312, "", ext)); }
  // The host seat as a room state would fill it.
  void BecomeHost() {
    auto* host = dynamic_cast<UiSeatView*>(form_->FindControl(L"seat_view_master"));
    ASSERT_NE(host, nullptr);
    form_->RefreshSeatViews();
    ASSERT_TRUE(host->SetUser(Member(kMe)));
    ASSERT_TRUE(form_->IsHost(kMe));
    // The rows follow the room state's refresh.
    form_->RefreshAdminMarks();
  }
  // Rows are named by the member's token. Null can mean that the list, the member or the row is
  // not there; since rows may be made anew on a refresh, fetch the row again after one.
  MemberItem* Row(const wchar_t* list, const wchar_t* token) {
    auto* box = dynamic_cast<ui::ListBox*>(form_->FindControl(list));
    return box ? dynamic_cast<MemberItem*>(box->FindSubControl(token)) : nullptr;
  }
  // A null row counts as not shown. Wait for the row before checking that a button is hidden, or
  // the check passes with no row at all.
  static bool Shown(MemberItem* row, const wchar_t* name) {
    ui::Control* control = row ? row->FindSubControl(name) : nullptr;
    return control && control->IsOwnVisible();
  }
  // Sends the click to the control itself, without the mouse, so neither its position nor its
  // visibility plays a part. A test that cares about them checks them separately.
  static void Press(MemberItem* row, const wchar_t* name) {
    ASSERT_NE(row, nullptr);
    ui::Control* control = row->FindSubControl(name);
    ASSERT_NE(control, nullptr);
    control->SendEvent(ui::kEventClick);
  }
  // Looks for the exact text among all toasts since SetUp, at whatever position.
  bool Toasted(const std::wstring& text) { return std::count(toasts_.begin(), toasts_.end(), text) > 0; }

  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  // A member, so the folder outlives the LogCapture that a test creates as a local and that keeps
  // its file here.
  ScopedTempDir log_dir_;
  // Shared with the window's code through SetRoomDialogs, while the fixture keeps its own
  // reference to read the records.
  std::shared_ptr<RecordingDialogs> dialogs_ = std::make_shared<RecordingDialogs>();
  RuzeRazoForm* form_ = nullptr;
  std::vector<std::wstring> toasts_;
};

TEST_F(RoomMembersTest, TheHostAcceptsAWaitingMemberOnceAndRefusesAnother) {
  talvo_test::LogCapture log(log_dir_.path() + "wait.log");
  Command(R"({"cmd":"01","token":"tok-b"})");
  Command(R"({"cmd":"01","token":"tok-c"})");
  // The requests come in order, so the row of the second one shows that the first has been handled
  // too.
  ASSERT_TRUE(RunUntil([&] { return Row(L"wait_list", L"tok-c") != nullptr; }));
  // Not the host: the wait rows offer nothing.
  EXPECT_FALSE(Shown(Row(L"wait_list", L"tok-b"), L"shangmai"));
  EXPECT_FALSE(Shown(Row(L"wait_list", L"tok-b"), L"kick_out"));

  BecomeHost();
  MemberItem* row_b = Row(L"wait_list", L"tok-b");
  // Becoming host changes rows that already exist, and not necessarily at once. The row is fetched
  // again after the wait because the earlier pointer may belong to a replaced one.
  ASSERT_TRUE(RunUntil([&] { return Shown(Row(L"wait_list", L"tok-b"), L"shangmai"); }));
  row_b = Row(L"wait_list", L"tok-b");
  EXPECT_TRUE(Shown(row_b, L"kick_out"));
  // The row lays its parts out side by side: avatar, text, then the two buttons.
  form_->ArrangeNow();
  const ui::UiRect avatar = row_b->FindSubControl(L"iv_avatar")->GetPos();
  const ui::UiRect accept = row_b->FindSubControl(L"shangmai")->GetPos();
  const ui::UiRect refuse = row_b->FindSubControl(L"kick_out")->GetPos();
  // Guards the comparisons that follow: rectangles never laid out would all be zero and pass as
  // being side by side.
  EXPECT_FALSE(accept.IsEmpty());
  EXPECT_LE(avatar.right, accept.left);
  EXPECT_LE(accept.right, refuse.left);
  Press(row_b, L"shangmai");
  // The seat is reserved by the press itself, before the service has answered. That reservation is
  // what the second press runs into.
  EXPECT_TRUE(form_->seat_reservations().HasToken("tok-b"));
  // A second press before the broadcast gives him no second seat.
  Press(Row(L"wait_list", L"tok-b"), L"shangmai");
  // The answer is a failure, since no service is there, but it proves that sending is over. Only
  // then do the counts of one command and one reservation say that the second press sent nothing.
  ASSERT_TRUE(RunUntil([&] { return log.Count("SpeakAccept ---- ret") == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(log.Count("cmd::SpeakAccept"), 1);
  EXPECT_EQ(form_->seat_reservations().reservations().size(), 1u);

  Press(Row(L"wait_list", L"tok-c"), L"kick_out");
  EXPECT_TRUE(RunUntil([&] { return log.Count("cmd::SpeakReject") == 1; }, std::chrono::seconds(10)));
}

TEST_F(RoomMembersTest, ARequestCountsOnTheTipWhileItsListIsScrolledUpAndScrollsItToTheEndOtherwise) {
  auto* list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"wait_list"));
  auto* tip = dynamic_cast<ui::Label*>(form_->FindControl(L"btn_request_tip1"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(tip, nullptr);
  auto request = [&](const std::string& token) {
    // Cached first, as the command brings only the token and the row needs a record.
    RuzeRazoManager::GetInstance()->CacheMember(Member(token));
    Command(R"({"cmd":"01","token":")" + token + R"("})");
    // The newest request belongs at the end, so the last row's name tells that this request has
    // been handled, both for a new member and for one who asks again.
    ASSERT_TRUE(RunUntil([&] {
      return list->GetCount() > 0 && list->GetItemAt(list->GetCount() - 1)->GetName() == nbase::UTF8ToWide(token);
    }));
    // The scroll range is worked out by the layout, so the next checks need it brought up to date
    // with the new row.
    form_->ArrangeNow();
  };
  for (int i = 0; i < 20; ++i) request("w" + std::to_string(i));
  ASSERT_EQ(list->GetCount(), 20u);
  ASSERT_GT(list->GetScrollRange().cy, 0) << "the list must overflow for this test";
  EXPECT_TRUE(list->IsAtEnd());
  // The counter is shared by the whole program, so its value depends on the tests run before. The
  // test therefore takes its own starting point and compares differences, never a fixed number.
  const std::wstring before = tip->GetText();
  // Scrolled up: the list stays, the counter (one for the whole program) goes up by one.
  list->HomeUp();
  request("late");
  EXPECT_EQ(list->GetScrollPos().cy, 0);
  const std::wstring first = tip->GetText();
  ASSERT_NE(first, before);
  ASSERT_FALSE(first.empty());
  // Checked before std::stoi, which throws when the text does not start with a number.
  ASSERT_TRUE(std::all_of(first.begin(), first.end(), iswdigit)) << nbase::WideToUTF8(first);
  const int counted = std::stoi(first);
  request("late2");
  EXPECT_EQ(tip->GetText(), std::to_wstring(counted + 1));
  // At its end: the list follows the new row and the counter stays.
  list->EndDown(true, false);
  request("later");
  EXPECT_TRUE(list->IsAtEnd());
  EXPECT_EQ(tip->GetText(), std::to_wstring(counted + 1));
  // Asking again moves a member to the end without counting a new request while at the end.
  request("w3");
  EXPECT_EQ(list->GetItemAt(list->GetCount() - 1)->GetName(), L"w3");
  // Twenty requests at first, then "late", "late2" and "later", make 23. The repeated "w3" moves
  // its row and adds none.
  EXPECT_EQ(list->GetCount(), 23u);
}

TEST_F(RoomMembersTest, OnlineRowsOfferSeatsAndKicksByTheLocalUsersRights) {
  struct Case {
    const char* owner;
    bool host;
    bool shangmai_b;  // on a plain member's row
    bool kick_b;
  };
  // A plain member is offered neither button, a host who is not the owner may only offer a seat,
  // and the owner may also kick.
  const Case cases[] = {
      {"owner-token", false, false, false},
      {"owner-token", true, true, false},
      {kMe, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + (c.host ? " host" : ""));
    Open(Room(3, c.owner));
    if (c.host) BecomeHost();
    // The owner enters last in the first two cases, so finding his row at index 0 shows that the
    // list sorts him to the front and does not merely keep the order of entry.
    for (const char* token : {kMe, "tok-b", "owner-token"}) {
      form_->OnMemberIn(Notification(301, token, R"({"token":")" + std::string(token) + R"(","gender":"1"})"));
    }
    ASSERT_TRUE(RunUntil([&] { return Row(L"online_list", L"owner-token") != nullptr; }));
    // The owner's row comes first and carries his mark.
    const std::wstring owner = nbase::UTF8ToWide(c.owner);
    auto* list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"online_list"));
    EXPECT_EQ(list->GetItemAt(0)->GetName(), owner);
    EXPECT_TRUE(Shown(Row(L"online_list", owner.c_str()), L"tag_master"));
    // Rights may have arrived after the rows: the marks are asked again.
    form_->RefreshAdminMarks();
    EXPECT_EQ(Shown(Row(L"online_list", L"tok-b"), L"shangmai"), c.shangmai_b);
    EXPECT_EQ(Shown(Row(L"online_list", L"tok-b"), L"kick_out"), c.kick_b);
    // Never on the owner's row nor on one's own.
    for (const wchar_t* token : {owner.c_str(), L"my-token"}) {
      EXPECT_FALSE(Shown(Row(L"online_list", token), L"shangmai"));
      EXPECT_FALSE(Shown(Row(L"online_list", token), L"kick_out"));
    }
  }
}

TEST_F(RoomMembersTest, AThousandMembersMakeTheRowsInViewOnlyAndAnOwnerChangeMovesAndMarksThem) {
  auto* list = dynamic_cast<ui::ListBox*>(form_->FindControl(L"online_list"));
  ASSERT_NE(list, nullptr);
  constexpr int kMembers = 1000;
  for (int i = 0; i < kMembers; ++i) {
    // Starting at 1000 gives all tokens the same width, "m1000" to "m1999". The levels run through
    // 0 to 3 again and again, so the expected order is read from online_members() and not assumed
    // to be the order of entry.
    const std::string token = "m" + std::to_string(1000 + i);
    form_->OnMemberIn(Notification(301, token, R"({"token":")" + token + R"(","diamond_vip_level_v2":")" +
                                                   std::to_string(i % 4) + R"("})"));
  }
  EXPECT_EQ(form_->online_members().size(), static_cast<size_t>(kMembers));
  ASSERT_TRUE(RunUntil([&] { return list->GetCount() > 0; }));
  EXPECT_LT(list->GetCount(), 60u) << "the rows in view and a margin, not a thousand";
  // Holds each row that was made against the member at its position. GetItemAt counts only the
  // rows made, whereas GetRowIndex gives the place among all members, and that second number is
  // the one to look up with.
  auto shows_members_in_order = [&] {
    for (size_t i = 0; i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<MemberItem*>(list->GetItemAt(i));
      const int index = list->GetRowIndex(row);
      if (!row || index < 0 || row->GetUserToken() != form_->online_members().members()[index].token) return false;
    }
    return true;
  };
  EXPECT_TRUE(shows_members_in_order());

  // The room's owner becomes one of the members far down the list: his row comes first with
  // his mark; the rows made stay the rows made.
  const std::string owner = form_->online_members().members().back().token;
  // Kept to compare identity, not content. When the new owner takes row 0, the former first member
  // moves to row 1 and must still be drawn by this same control.
  ui::Control* first_row = list->GetRowControl(0);
  ASSERT_NE(first_row, nullptr);
  RoomInfo room = Room(3, owner.c_str());
  // The rows read the owner from the session's record, so it is replaced before the marks are
  // refreshed.
  RuzeRazoManager::GetInstance()->SetRoomInfo(room);
  form_->RefreshAdminMarks();
  EXPECT_EQ(form_->online_members().members().front().token, owner);
  EXPECT_TRUE(RunUntil([&] { return list->GetRowControl(0) != nullptr && shows_members_in_order(); }));
  EXPECT_EQ(list->GetRowControl(1), first_row) << "a member moved down keeps his row";
  EXPECT_TRUE(Shown(dynamic_cast<MemberItem*>(list->GetRowControl(0)), L"tag_master"));
  EXPECT_FALSE(Shown(dynamic_cast<MemberItem*>(list->GetRowControl(1)), L"tag_master"));
  EXPECT_LT(list->GetCount(), 60u);

  // A member in view leaves: the rows close up.
  const std::string second = form_->online_members().members()[1].token;
  ui::Control* third_row = list->GetRowControl(2);
  form_->OnMemberOut(Notification(302, second, ""));
  EXPECT_EQ(form_->online_members().size(), static_cast<size_t>(kMembers - 1));
  EXPECT_TRUE(RunUntil([&] { return list->GetRowControl(1) && shows_members_in_order(); }));
  EXPECT_EQ(list->GetRowControl(1), third_row) << "the members below move up with their rows";
}

TEST_F(RoomMembersTest, ALeaveWhoseRowIsDrainedLateUndoesNothingThatCameAfterIt) {
  // The rows wait in the message queue, drained every half second; the room commands and the
  // enters act as they come. B's link is renewed (out and in again) and the host seats him; C
  // leaves and asks for a seat again; all before the queue is drained.
  form_->StartTimers();
  const std::string b_ext = R"({"token":"tok-b","nickname":"乙","avatar":"http://pic/b","gender":"1","birthday":"2000-01-01"})";
  form_->OnMemberIn(Notification(301, "tok-b", b_ext));
  form_->OnMemberIn(Notification(301, "tok-c", ""));
  auto* jinchu = dynamic_cast<ui::ListBox*>(form_->FindControl(L"msg_list_jinchu"));
  ASSERT_NE(jinchu, nullptr);
  // Waits until the first two enters are fully drawn. The row count taken next is the base for the
  // count at the end, so nothing older may still be on its way.
  ASSERT_TRUE(RunUntil([&] { return form_->queued_messages() == 0 && jinchu->GetCount() > 0; }));
  const size_t rows = jinchu->GetCount();

  // No messages are pumped between these five calls. That keeps both leaves in the queue while the
  // later enter, seat and request already take effect.
  form_->OnMemberOut(Notification(302, "tok-b", ""));
  form_->OnMemberIn(Notification(301, "tok-b", b_ext));
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"4"})");
  form_->OnMemberOut(Notification(302, "tok-c", ""));
  // A request for a seat puts C on the wait list but does not count as entering, so he must end up
  // waiting and yet not online.
  Command(R"({"cmd":"01","token":"tok-c"})");
  ASSERT_TRUE(RunUntil([&] { return form_->queued_messages() == 0; }));
  shell_ui_test::Flush();

  EXPECT_TRUE(form_->IsOnSeat("tok-b"));
  EXPECT_TRUE(form_->online_members().Contains("tok-b"));
  RoomMember cached;
  EXPECT_TRUE(RuzeRazoManager::GetInstance()->GetMemberInfo("tok-b", cached));
  EXPECT_EQ(cached.nickname, "乙");
  EXPECT_TRUE(form_->wait_lists().Contains("tok-c"));
  EXPECT_FALSE(form_->online_members().Contains("tok-c")) << "C left and has not entered again";
  // B's leave and enter are rows; C, whom the cache knew without his face and name, has none.
  EXPECT_EQ(jinchu->GetCount(), rows + 2);
}

TEST_F(RoomMembersTest, MutingASeatedGuestIsRefusedAndAKickOfAnotherRoomChangesNothing) {
  talvo_test::LogCapture log(log_dir_.path() + "mute.log");
  // Seat 4 matters again at the end, where the kick's answer names it.
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"4"})");
  ASSERT_TRUE(RunUntil([&] { return form_->IsOnSeat("tok-b"); }));
  // A seated guest is refused with either value of the flag, and an empty token is refused too.
  EXPECT_FALSE(form_->MuteWords("tok-b", false));
  EXPECT_FALSE(form_->MuteWords("tok-b", true));
  EXPECT_FALSE(form_->MuteWords("", false));
  // Member C is on no seat, so this call goes out. Exactly one mute and no cancel in the log then
  // shows that none of the three refused calls sent anything.
  form_->MuteWords("tok-c", false);
  ASSERT_TRUE(RunUntil([&] { return log.Count("cmd::MuteMsg") == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(log.Count("cmd::CancelMuteMsg"), 0);
  shell_ui_test::Flush();
  // The tip goes through the window's toast.
  EXPECT_TRUE(RunUntil([&] { return Toasted(L"麦上嘉宾不允许禁言。"); }));

  // The IM refuses the kick here (no link): nothing leaves the window.
  form_->KickOut("tok-b", true, "kick_out");
  shell_ui_test::Flush();
  EXPECT_TRUE(form_->IsOnSeat("tok-b"));
  EXPECT_EQ(log.Count("api::SeverKickOut"), 0);

  // An accepted kick's answer naming another room: ignored, nothing changes.
  form_->OnKickOutResult(kChatRoom + 1, "tok-b", true, "4");
  shell_ui_test::Flush();
  EXPECT_TRUE(form_->IsOnSeat("tok-b"));
  EXPECT_EQ(log.Count("api::SeverKickOut"), 0);
  // The same answer of this room takes him off and tells the service the seat asked with.
  form_->OnKickOutResult(kChatRoom, "tok-b", true, "4");
  EXPECT_TRUE(RunUntil([&] { return !form_->IsOnSeat("tok-b"); }));
  EXPECT_TRUE(RunUntil([&] { return log.Count("api::SeverKickOut") == 1; }, std::chrono::seconds(10)));
}

TEST_F(RoomMembersTest, SeatMenuItemsSendTheirCommandsAndTheHostSeatNeedsAHost) {
  talvo_test::LogCapture log(log_dir_.path() + "menu.log");
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"2"})");
  ASSERT_TRUE(RunUntil([&] { return form_->IsOnSeat("tok-b"); }));
  auto* seat2 = dynamic_cast<UiSeatView*>(form_->FindControl(L"seat_view_2"));
  auto* seat3 = dynamic_cast<UiSeatView*>(form_->FindControl(L"seat_view_3"));
  ASSERT_NE(seat2, nullptr);
  ASSERT_NE(seat3, nullptr);
  // Calls the handler as a menu would: the sender's name is the item chosen and wParam carries the
  // seat widget. Both objects live on this stack frame, so they are valid only during the call.
  auto choose = [&](UiSeatView* seat, const wchar_t* item, const std::wstring& data = L"") {
    ui::Control sender;
    sender.SetName(item);
    sender.SetDataID(data);
    ui::EventArgs args;
    args.pSender = &sender;
    args.wParam = reinterpret_cast<ui::WPARAM>(seat);
    return form_->OnSeatMenuCommand(&args);
  };
  struct Case {
    UiSeatView* seat;
    const wchar_t* item;
    const char* sent;
  };
  // Seat 3 is empty and seat 2 holds tok-b, so each item is tried on a seat it makes sense for.
  // The colon in "cmd::SpeakFinished:" matters: without it the search would also match
  // "cmd::SpeakFinishedByHost".
  const Case cases[] = {
      {seat3, L"lock", "cmd::LockSeat"},
      {seat3, L"mute", "cmd::MuteSeat"},
      {seat2, L"xiamai", "cmd::SpeakFinished:"},
      {seat2, L"xiamaibymaster", "cmd::SpeakFinishedByHost"},
      {seat2, L"myself_opt", "cmd::UpHostSeat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_TRUE(choose(c.seat, c.item));
    EXPECT_TRUE(RunUntil([&] { return log.Count(c.sent) >= 1; }, std::chrono::seconds(10)));
  }
  // No host: going up from the empty-seat menu is refused with a toast.
  EXPECT_TRUE(choose(seat3, L"up_self_box"));
  EXPECT_TRUE(RunUntil([&] { return Toasted(L"当前无主持人，无法上麦"); }));
  EXPECT_EQ(log.Count("cmd::SpeakRequest"), 0);
  // The picker and the blacklist through the dialogs; no seat widget: not handled.
  EXPECT_TRUE(choose(seat3, L"set_black"));
  EXPECT_TRUE(dialogs_->calls.empty());  // an empty seat names nobody
  EXPECT_TRUE(choose(seat2, L"set_black"));
  ASSERT_EQ(dialogs_->calls.size(), 1u);
  EXPECT_EQ(dialogs_->calls[0], "inblack:3:tok-b:nick-tok-b");
  // Arguments that carry no seat widget, and null arguments, have to be turned down before
  // anything is read from the seat.
  ui::EventArgs none;
  EXPECT_FALSE(form_->OnSeatMenuCommand(&none));
  EXPECT_FALSE(form_->OnSeatMenuCommand(nullptr));
}

TEST_F(RoomMembersTest, TheHostSeatMenuTipsKicksAndBlacklistsTheHostOnlyWhereItHoldsAnother) {
  // The local user owns this room, which gives him the full menu on another person's host seat.
  // Dialogs record the template, so the blacklist entry further down begins "inblack:1".
  Open(Room(1, kMe));
  talvo_test::LogCapture log(log_dir_.path() + "host_menu.log");
  auto* host = dynamic_cast<UiSeatView*>(form_->FindControl(L"seat_view_master"));
  ASSERT_NE(host, nullptr);
  form_->RefreshSeatViews();
  // Wired as the window wires every seat: the menu's choice reaches the room window.
  ASSERT_TRUE(host->SetUser(Member("tok-b")));
  // Opens the menu, checks that all four items show and then chooses one as a user would. It waits
  // until the menu has closed, because the next pick reads open_menu() and must get a new menu,
  // not the old one.
  auto pick = [&](const wchar_t* item) {
    host->OnSeatMenu(nullptr);
    ui::CMenuWnd* menu = host->open_menu();
    ASSERT_NE(menu, nullptr) << "the owner's menu on another host";
    for (const wchar_t* name : {L"dashang", L"kick_out", L"set_black", L"other_down_box"}) {
      ASSERT_NE(menu->FindMenuItem(name), nullptr) << name;
      EXPECT_TRUE(menu->FindMenuItem(name)->IsOwnVisible()) << name;
    }
    menu->FindMenuItem(item)->Activate();
    EXPECT_TRUE(RunUntil([&] { return host->open_menu() == nullptr; }));
  };
  pick(L"dashang");
  ASSERT_EQ(dialogs_->calls, std::vector<std::string>{"dashang:tok-b:1"}) << "the host chosen";
  pick(L"set_black");
  ASSERT_EQ(dialogs_->calls.size(), 2u);
  EXPECT_EQ(dialogs_->calls[1], "inblack:1:tok-b:nick-tok-b");
  pick(L"kick_out");
  EXPECT_TRUE(RunUntil([&] { return log.Count("KickOut userId") == 1; }, std::chrono::seconds(10)));
  // The host seat lies outside the guests' numbering and is written as -1.
  EXPECT_EQ(log.Count("seat : -1"), 1) << "the host seat's index goes with the kick";

  // On the own host seat nothing of it shows.
  form_->RefreshSeatViews();
  // The same seat and the same owner, but now he is the host himself; who sits there is the one
  // thing that changes what the menu offers.
  ASSERT_TRUE(host->SetUser(Member(kMe)));
  host->OnSeatMenu(nullptr);
  ASSERT_NE(host->open_menu(), nullptr);
  for (const wchar_t* name : {L"dashang", L"kick_out", L"set_black"}) {
    ASSERT_NE(host->open_menu()->FindMenuItem(name), nullptr) << name;
    EXPECT_FALSE(host->open_menu()->FindMenuItem(name)->IsOwnVisible()) << name;
  }
  // Nothing was chosen here, so the menu would stay open over the end of the test.
  host->open_menu()->Close();
  EXPECT_TRUE(RunUntil([&] { return host->open_menu() == nullptr; }));
}

TEST_F(RoomMembersTest, TheOpenTimeIsTheOwnersAndTheRequestButtonStaysForEverybody) {
  for (const bool own_room : {false, true}) {
    SCOPED_TRACE(own_room ? "the owner's window" : "a member's window");
    if (RoomWindow()) {
      RoomWindow()->Close(10);
      ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    }
    // Not through Open, which always passes false as the first argument. Here that argument and
    // the owner's token change together.
    form_ = ShowRuzeRazoForm(own_room, Room(3, own_room ? kMe : "owner-token"));
    ASSERT_NE(form_, nullptr);
    form_->RefreshAdminMarks();
    ASSERT_NE(form_->FindControl(L"start_time"), nullptr);
    EXPECT_TRUE(RunUntil([&] { return form_->FindControl(L"start_time")->IsOwnVisible() == own_room; }));
    EXPECT_TRUE(form_->FindControl(L"speak_request")->IsOwnVisible());
  }
}

TEST_F(RoomMembersTest, AMemberRowShowsAtMostSixGodIconsTheAgeAndTheGenderAndIsBuiltAfreshOnANewRecord) {
  // A row on its own, without window or list; the test owns it. The skin has to be filled in
  // before InitControls, which looks up the parts, and SetMember comes last because it writes to
  // them.
  auto row = std::make_unique<MemberItem>(kChatRoom, kMemberItemOnline);
  ui::GlobalManager::FillBox(row.get(), member_item_names::kSkin);
  row->InitControls();
  RoomMember member = Member("tok-g", "2");
  // Without a birthday the age comes from the record's own number, 23.
  member.birthday = "";
  member.age = 23;
  // Icon 1 is empty and must be passed over without using up a place. The six shown are therefore
  // 0, 2, 3, 4, 5 and 6, and the other 43 addresses are dropped.
  for (int i = 0; i < 50; ++i) member.god_icons.push_back(i == 1 ? "" : "http://pic/god" + std::to_string(i));
  row->SetMember(member);
  const std::vector<std::string> six = {"http://pic/god0", "http://pic/god2", "http://pic/god3",
                                        "http://pic/god4", "http://pic/god5", "http://pic/god6"};
  EXPECT_EQ(row->ShownGodIcons(), six);
  EXPECT_EQ(row->GetName(), L"tok-g");
  EXPECT_EQ(dynamic_cast<ui::Label*>(row->FindSubControl(L"age"))->GetText(), L"23");
  EXPECT_EQ(dynamic_cast<ui::Box*>(row->FindSubControl(L"hbox_age_gender"))->GetBkColor(), L"pink_gender");
  EXPECT_EQ(dynamic_cast<ui::Box*>(row->FindSubControl(L"god_icons"))->GetCount(), 6u);
  // A fresh record rebuilds the icons; a birthday gives the age.
  member.god_icons = {"http://pic/a"};
  member.gender = "1";
  member.birthday = "2000-01-01";
  // The same row gets a second record. One icon instead of seven shows that the old ones are
  // removed before the new ones are added.
  row->SetMember(member);
  EXPECT_EQ(row->ShownGodIcons(), std::vector<std::string>{"http://pic/a"});
  EXPECT_EQ(dynamic_cast<ui::Box*>(row->FindSubControl(L"god_icons"))->GetCount(), 1u);
  EXPECT_EQ(dynamic_cast<ui::Box*>(row->FindSubControl(L"hbox_age_gender"))->GetBkColor(), L"blue_gender");
  // The record's number is still 23, so another text shows that a birthday takes precedence. The
  // exact age depends on the day the test runs and is not compared.
  EXPECT_NE(dynamic_cast<ui::Label*>(row->FindSubControl(L"age"))->GetText(), L"23");
}

// Whether a line of the log holds both parts.
bool LogLineWith(const talvo_test::LogCapture& log, const std::string& a, const std::string& b) {
  const std::string text = log.Text();
  size_t start = 0;
  while (start < text.size()) {
    // For a last line without a newline, find gives npos and min turns it into the text's length.
    // The next start then lies past the end and the loop stops.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

TEST_F(RoomMembersTest, ACarryToTheHostSeatAsksNamingTheGuestAndSendsTheSeatHeldWhenAsked) {
  talvo_test::LogCapture log(log_dir_.path() + "carry.log");
  RoomMember guest = Member("tok-b");
  // Ten letters, two more than the box shows: it cuts the name to "abcdefgh" and adds dots. The
  // record is cached before the seating so that the seat and the box use this name.
  guest.nickname = "abcdefghij";
  RuzeRazoManager::GetInstance()->CacheMember(guest);
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"4"})");
  // Waits for seat 4 in particular, because the window remembers the seat held at the moment of
  // asking.
  ASSERT_TRUE(RunUntil([&] { return form_->seats().Guest(4)->HasUser("tok-b"); }));
  form_->CarryToHostSeat("tok-b");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  auto* content = dynamic_cast<ui::RichEdit*>(FindNewestWindow<MsgBox>()->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetText(), L"abcdefgh...正在嘉宾位上哦，确认要他（她）上主持位么？");
  // He moves to seat 6 before the host confirms: taken down from 6, the host seat names 4.
  Command(R"({"cmd":"09","token":"tok-b","seatIndex":"4"})");
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"6"})");
  ASSERT_TRUE(RunUntil([&] { return form_->seats().Guest(6)->HasUser("tok-b"); }));
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_YES);
  // Both commands carry a "relationIndex", so the number has to be found on the same log line as
  // its command; two separate counts could not tell which command had 6 and which had 4.
  EXPECT_TRUE(RunUntil([&] { return LogLineWith(log, "cmd::SpeakFinishedByHost", R"("relationIndex":"6")"); },
                       std::chrono::seconds(10)));
  EXPECT_TRUE(RunUntil([&] { return LogLineWith(log, "cmd::UpHostSeat", R"("relationIndex":"4")"); },
                       std::chrono::seconds(10)));
}

TEST_F(RoomMembersTest, CarryingTheHostTakesHimOffAndAMemberOnNoSeatGoesUpFromNone) {
  talvo_test::LogCapture log(log_dir_.path() + "carry_host.log");
  BecomeHost();
  form_->CarryToHostSeat(kMe);
  EXPECT_TRUE(RunUntil([&] { return log.Count("cmd::LeaveHostSeat") == 1; }, std::chrono::seconds(10)));
  // Taking the host down needs no confirmation, so the command goes out without a box.
  EXPECT_EQ(FindNewestWindow<MsgBox>(), nullptr);
  form_->CarryToHostSeat("tok-c");
  // With no seat to leave the command goes out at once, and -1 takes the place of the seat number.
  EXPECT_TRUE(RunUntil([&] { return LogLineWith(log, "cmd::UpHostSeat", R"("relationIndex":"-1")"); },
                       std::chrono::seconds(10)));
}

// 501 and 502 from the service box the own user only: no "adminUserId", another kind of value,
// another user or an empty text box nobody; each of the own two boxes its own text, once.
TEST_F(RoomMembersTest, AnAdminNoticeBoxesTheOwnUserOnlyWhateverElseItCarries) {
  // `data` goes into the JSON as it is, without quotes, so a case can pass an object or, like the
  // last one, a bare string.
  auto notice = [&](int type, const std::string& data) {
    nim_ruzerazo::RuzeRazoMessage msg;
    msg.msg_type_ = 100;
    msg.msg_attach_ = R"({"type":)" + std::to_string(type) + R"(,"data":)" + data + "}";
    msg.from_id_ = "talvo_room_service";
    form_->OnReceiveMsg(kChatRoom, msg);
  };
  // None of these twelve messages may open a box. That is checked further down: a box from here
  // would have the wrong text or still be there after the right one is closed.
  for (const char* data : {R"({})", R"({"adminUserId":7})", R"({"adminUserId":["my-token"]})",
                           R"({"adminUserId":"other"})", R"({"adminUserId":""})", R"("my-token")"}) {
    notice(501, data);
    notice(502, data);
  }
  for (const auto& [type, text] : {std::pair{501, L"你已被房主设置为管理员"}, std::pair{502, L"你已被房主解除管理员"}}) {
    // Closing the box of 501 before sending 502 keeps the two apart, as the newest box found is
    // then sure to belong to the notice just sent.
    notice(type, R"({"adminUserId":"my-token","type":"1","roomId":"100007"})");
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
    auto* content = dynamic_cast<ui::RichEdit*>(FindNewestWindow<MsgBox>()->FindControl(L"content"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetText(), text);
    FindNewestWindow<MsgBox>()->EndMsgBox(MB_YES);
    EXPECT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() == nullptr; })) << "a second box";
  }
}

TEST_F(RoomMembersTest, TheSpeakerPickerListsUnseatedMembersOfTheSeatType) {
  // Three members enter, then tok-b takes seat 1 and the local user the host seat. That leaves
  // tok-c as the only one to offer.
  for (const char* token : {kMe, "tok-b", "tok-c"}) {
    form_->OnMemberIn(Notification(301, token, R"({"token":")" + std::string(token) + R"("})"));
  }
  ASSERT_TRUE(RunUntil([&] { return Row(L"online_list", L"tok-c") != nullptr; }));
  Command(R"({"cmd":"07","token":"tok-b","seatIndex":"1"})");
  ASSERT_TRUE(RunUntil([&] { return form_->IsOnSeat("tok-b"); }));
  BecomeHost();
  form_->ShowSpeakerCandidates(0);
  ASSERT_TRUE(RunUntil([&] { return dialogs_->speaker_lists.size() == 1; }));
  const auto& candidates = dialogs_->speaker_lists[0];
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].token, "tok-c");
  // The seat type asked for is written into each candidate, so whoever handles the choice knows
  // what he was picked for.
  EXPECT_EQ(candidates[0].seat_type, 0);
}

TEST_F(RoomMembersTest, TheBlacklistReasonBlacklistsAndKicksTheMemberItWasAskedFor) {
  talvo_test::LogCapture log(log_dir_.path() + "black.log");
  form_->ShowInBlackDetailForm("tok-b");
  ASSERT_EQ(dialogs_->calls.size(), 1u);
  // Checked before the call, because calling an empty std::function throws.
  ASSERT_TRUE(dialogs_->black_chosen);
  // Plays the user's choice of a reason; the dialog hands back the token together with it.
  dialogs_->black_chosen("tok-b", "广告");
  // The service is reported to only after the IM has accepted the entry, with result 0; the reason
  // chosen must lead to exactly one such report.
  EXPECT_TRUE(RunUntil([&] { return log.Count("SetMemberInBlack ---- ret 0") == 1; }, std::chrono::seconds(10)));
  EXPECT_EQ(log.Count("api::InBlack"), 1);
}

}  // namespace room_members_test
